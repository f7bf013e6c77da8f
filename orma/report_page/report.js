"use strict";
// The report's filter box and sortable columns. The page is whole without this script; it
// only adds the two, and touches nothing of the drawing's texts but to read them.
(function () {
  const table = document.getElementById("hyperlinks");
  if (table === null) return;
  const body = table.tBodies[0];
  const rows = Array.from(body.rows);  // in the order of the check, which ties keep
  const headers = Array.from(table.tHead.rows[0].cells);
  const filter = document.getElementById("filter");
  const shown = document.getElementById("shown");

  // Filter: a row stays when its text holds what was typed, in any case.
  let texts = null;  // each row's text in lower case, made on the first use
  function showCount(count) {
    const total = rows.length + (rows.length === 1 ? " row" : " rows");
    shown.textContent = count === rows.length ? total : count + " of " + total;
  }
  function applyFilter() {
    const wanted = filter.value.trim().toLowerCase();
    if (texts === null) texts = rows.map(function (row) { return row.textContent.toLowerCase(); });
    let count = 0;
    for (let i = 0; i < rows.length; ++i) {
      const keep = wanted === "" || texts[i].indexOf(wanted) !== -1;
      if (rows[i].hidden === keep) rows[i].hidden = !keep;
      if (keep) ++count;
    }
    showCount(count);
  }
  filter.addEventListener("input", applyFilter);

  // Sorting: a click on a column's heading sorts by it, a second click the other way round.
  // Handles sort as the hexadecimal numbers they are, levels as numbers, the rest as text
  // with numbers in it taken by their value.
  const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
  function hexKey(text) { return text === "?" ? "" : text.toUpperCase().padStart(16, "0"); }
  function plainCompare(a, b) { return a < b ? -1 : a > b ? 1 : 0; }
  const sorts = {
    handle: { key: hexKey, compare: plainCompare },
    number: { key: Number, compare: function (a, b) { return a - b; } },
    text: { key: function (text) { return text; }, compare: collator.compare },
  };
  function sortBy(column) {
    const heading = headers[column];
    const ascending = heading.getAttribute("aria-sort") !== "ascending";
    const sort = sorts[heading.dataset.sort] || sorts.text;
    const order = rows.map(function (row, index) {
      return { row: row, index: index, key: sort.key(row.cells[column].textContent) };
    });
    const direction = ascending ? 1 : -1;
    order.sort(function (a, b) { return direction * sort.compare(a.key, b.key) || a.index - b.index; });
    const fragment = document.createDocumentFragment();
    for (const entry of order) fragment.appendChild(entry.row);
    body.appendChild(fragment);
    for (const other of headers) other.setAttribute("aria-sort", "none");
    heading.setAttribute("aria-sort", ascending ? "ascending" : "descending");
  }
  headers.forEach(function (heading, column) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = heading.textContent;
    button.title = "Sort by " + heading.textContent.toLowerCase();
    heading.textContent = "";
    heading.appendChild(button);
    heading.setAttribute("aria-sort", "none");
    button.addEventListener("click", function () { sortBy(column); });
  });

  showCount(rows.length);
  document.getElementById("tools").hidden = false;
})();
