"use strict";
// The report's table. Its rows are the page's data block (report_page.cpp says its form);
// this script draws the rows in view, and a screen's height above and below them, as <tr>
// elements of the table, every cell built with textContent, and draws others as one scrolls;
// spacer rows above and below stand for the rows not drawn. It adds the filter box and sorting
// by a column, and draws the rows to print before the page is printed. It touches nothing of the
// drawing's texts but to show them.
(function () {
  const table = document.getElementById("hyperlinks");
  const source = document.getElementById("report-data");
  if (table === null || source === null) return;
  const data = JSON.parse(source.textContent);
  const rows = data.rows;
  const drawings = data.drawings;
  // The drawing of each row: each drawing's rows follow those of the drawing before.
  const drawingOf = new Uint32Array(rows.length);
  for (let d = 0, at = 0; d < drawings.length; at += drawings[d].rows, ++d) drawingOf.fill(d, at, at + drawings[d].rows);
  const body = table.tBodies[0];
  const headers = Array.from(table.tHead.rows[0].cells);
  const filter = document.getElementById("filter");
  const shown = document.getElementById("shown");
  const printNote = document.getElementById("print-note");

  // The fields of a row, in the order of its array.
  const HANDLE = 0, CLASS = 1, BLOCK = 2, READ_FROM = 3, LEVEL = 4, NAME = 5, DESCRIPTION = 6, SUB_LOCATION = 7,
        DISPLAY = 8, VERDICT = 9, MESSAGE = 10, HREF = 11, RESPONSE = 12;
  const verdicts = ["ok", "broken", "not checked here"];
  const verdictClasses = ["ok", "broken", "unchecked"];
  function display(row) {
    const text = row[DISPLAY];
    return text === 0 ? row[DESCRIPTION] : text === 1 ? row[NAME] : text;
  }
  function response(row) { return row.length > RESPONSE ? "response: " + row[RESPONSE] : ""; }
  function checkText(row) {
    let text = verdicts[row[VERDICT]];
    const said = response(row);
    if (said !== "") text += " " + said;
    if (row[MESSAGE] !== "") text += " " + row[MESSAGE];
    return text;
  }
  // What a name links to: only the schemes a page may open, which are all the check gives.
  const linkable = /^(?:https?|ftp|mailto|file):/i;
  function target(row) {
    const href = row[HREF] === 0 ? null : row[HREF] === 1 ? row[NAME] : row[HREF];
    return href !== null && linkable.test(href) ? href : null;
  }
  // Each column's text, of the row of an index, by the field its heading names.
  const fields = {
    drawing: function (row, index) { return drawings[drawingOf[index]].name; },
    handle: function (row) { return row[HANDLE]; },
    class: function (row, index) { return drawings[drawingOf[index]].texts[row[CLASS]]; },
    block: function (row, index) { return drawings[drawingOf[index]].texts[row[BLOCK]]; },
    readFrom: function (row) { return row[READ_FROM] === 0 ? row[HANDLE] : row[READ_FROM]; },
    level: function (row) { return String(row[LEVEL]); },
    name: function (row) { return row[NAME]; },
    description: function (row) { return row[DESCRIPTION]; },
    subLocation: function (row) { return row[SUB_LOCATION]; },
    display: display,
    check: checkText,
  };
  const columns = headers.map(function (heading) { return heading.dataset.field; });

  function appendSpan(cell, text) {
    cell.appendChild(document.createTextNode(" "));
    const span = document.createElement("span");
    span.textContent = text;
    cell.appendChild(span);
  }
  function rowElement(position) {
    const index = view[position];
    const row = rows[index];
    const tr = document.createElement("tr");
    tr.setAttribute("aria-rowindex", String(position + 2));
    if (row[VERDICT] === 1) tr.className = "broken";
    for (const field of columns) {
      const cell = document.createElement("td");
      cell.className = field;
      if (field === "name") {
        const href = target(row);
        if (href === null) {
          cell.textContent = row[NAME];
        } else {
          const link = document.createElement("a");
          link.setAttribute("href", href);
          link.textContent = row[NAME];
          cell.appendChild(link);
        }
      } else if (field === "check") {
        cell.className = "check " + verdictClasses[row[VERDICT]];
        cell.textContent = verdicts[row[VERDICT]];
        const said = response(row);
        if (said !== "") appendSpan(cell, said);
        if (row[MESSAGE] !== "") appendSpan(cell, row[MESSAGE]);
      } else {
        cell.textContent = fields[field](row, index);
      }
      tr.appendChild(cell);
    }
    return tr;
  }

  // The rows to show, as indexes into `rows`: `ordered` is every row in the order of the sort
  // (at first the order of the check), `view` those of them the filter keeps.
  let ordered = rows.map(function (row, index) { return index; });
  let view = ordered;

  // Drawing. The rows of view[first] to view[last - 1] are in the table between two spacer rows;
  // the top spacer is `topSpace` pixels high, the bottom one stands for the rows after `last`
  // at the height rows have on average.
  function spacerRow() {
    const tr = document.createElement("tr");
    tr.className = "spacer";
    tr.setAttribute("aria-hidden", "true");
    const cell = document.createElement("td");
    cell.colSpan = columns.length;
    tr.appendChild(cell);
    return tr;
  }
  const topSpacer = spacerRow();
  const bottomSpacer = spacerRow();
  body.appendChild(topSpacer);
  body.appendChild(bottomSpacer);
  let first = 0;
  let last = 0;
  let topSpace = 0;
  let drawnHeight = 0;  // of every row drawn so far, and their number: the average height
  let drawnRows = 0;
  let printing = false;
  let scheduled = false;  // whether an update waits for the next frame
  const BATCH = 32;
  // A table of up to this many rows is drawn whole, which lets the browser's own search find
  // every row.
  const WHOLE = 50;

  function averageHeight() { return drawnRows === 0 ? 40 : drawnHeight / drawnRows; }
  function setHeight(spacer, height) { spacer.firstChild.style.height = Math.max(0, height) + "px"; }
  // Where `element` starts, from the top of the table's body.
  function topOf(element, bodyTop) { return element.getBoundingClientRect().top - bodyTop; }
  function removeRows() {
    while (topSpacer.nextSibling !== bottomSpacer) body.removeChild(topSpacer.nextSibling);
    first = last = 0;
    topSpace = 0;
    setHeight(topSpacer, 0);
  }
  function appendRows(count) {
    const fragment = document.createDocumentFragment();
    for (let i = 0; i < count; ++i) fragment.appendChild(rowElement(last + i));
    body.insertBefore(fragment, bottomSpacer);
    last += count;
  }
  function prependRows(count) {
    const fragment = document.createDocumentFragment();
    for (let i = count; i > 0; --i) fragment.appendChild(rowElement(first - i));
    body.insertBefore(fragment, topSpacer.nextSibling);
    first -= count;
  }

  // Draws what is in view, a screen above and below, and lets go of what is two screens away
  // (or every row of a short table).
  function update() {
    scheduled = false;
    if (printing) return;
    const count = view.length;
    const margin = window.innerHeight;
    // Where the view and a screen around it are, from the top of the table's body.
    let bodyTop = body.getBoundingClientRect().top;
    let viewTop = -bodyTop - margin;
    let viewBottom = window.innerHeight - bodyTop + margin;
    if (count <= WHOLE) {
      if (first !== 0 || last !== count) {
        removeRows();
        appendRows(count);
      }
      setHeight(bottomSpacer, 0);
      return;
    }
    // Rows that are drawn but nowhere near the view, as after a jump of the scroll bar, a
    // filter or a sort: drawn afresh where the average height puts the view.
    if (first === last || last > count || topOf(bottomSpacer, bodyTop) < viewTop || topSpace > viewBottom) {
      removeRows();
      first = last = Math.min(count - 1, Math.max(0, Math.floor(viewTop / averageHeight())));
      topSpace = first * averageHeight();
      setHeight(topSpacer, topSpace);
      bodyTop = body.getBoundingClientRect().top;
    }
    // Below: rows added until the view's bottom is reached; the spacer below shrinks by them.
    let bottom = topOf(bottomSpacer, bodyTop);
    while (last < count && bottom < viewBottom) {
      const added = Math.min(BATCH, count - last);
      appendRows(added);
      const now = topOf(bottomSpacer, bodyTop);
      drawnHeight += now - bottom;
      drawnRows += added;
      bottom = now;
    }
    // Above: rows added until the view's top is reached; the spacer above shrinks by exactly
    // their height, so that nothing in view moves.
    while (first > 0 && topSpace > viewTop) {
      const added = Math.min(BATCH, first);
      const before = topOf(topSpacer.nextSibling, bodyTop);  // the first row drawn
      prependRows(added);
      const height = topOf(body.children[added + 1], bodyTop) - before;
      drawnHeight += height;
      drawnRows += added;
      topSpace -= height;
      setHeight(topSpacer, topSpace);
    }
    // The spacer above stands for rows of other heights than the average: once it no longer
    // fits them (it would be negative, or it stands for no rows), it is set to what they would
    // take and the page scrolled by the difference, so that nothing in view moves.
    const shift = Math.round(first * averageHeight() - topSpace);  // by whole pixels, as the page scrolls
    if ((topSpace < 0 || first === 0) && shift !== 0) {
      topSpace += shift;
      setHeight(topSpacer, topSpace);
      window.scrollBy(0, shift);
      bodyTop = body.getBoundingClientRect().top;
      viewTop = -bodyTop - margin;
      viewBottom = window.innerHeight - bodyTop + margin;
    }
    // Rows two screens away are let go of.
    const drawn = body.children;  // the spacers and the rows between them
    let dropTop = 0;
    while (first + dropTop + 1 < last && topOf(drawn[dropTop + 2], bodyTop) < viewTop - margin) ++dropTop;
    if (dropTop > 0) {
      const height = topOf(drawn[dropTop + 1], bodyTop) - topOf(drawn[1], bodyTop);
      for (let i = 0; i < dropTop; ++i) body.removeChild(topSpacer.nextSibling);
      first += dropTop;
      topSpace += height;
      setHeight(topSpacer, topSpace);
    }
    let dropBottom = 0;
    while (last - dropBottom - 1 > first && topOf(drawn[last - first - dropBottom], bodyTop) > viewBottom + margin) ++dropBottom;
    for (let i = 0; i < dropBottom; ++i) body.removeChild(bottomSpacer.previousSibling);
    last -= dropBottom;
    setHeight(bottomSpacer, (count - last) * averageHeight());
  }
  function schedule() {
    if (!scheduled) {
      scheduled = true;
      window.requestAnimationFrame(update);
    }
  }
  function redraw() {
    removeRows();
    table.setAttribute("aria-rowcount", String(view.length + 1));
    update();
  }
  window.addEventListener("scroll", schedule, { passive: true });
  window.addEventListener("resize", function () {
    if (printing) return;  // the rows to print stay as they are
    // Rows take other heights at another width.
    drawnHeight = drawnRows = 0;
    removeRows();
    schedule();
  });

  // Printing: the rows of the view, up to PRINT_ROWS of them, drawn whole before the page is
  // laid out for print, and the drawing in view again after.
  const PRINT_ROWS = 2000;
  function beforePrint() {
    if (printing) return;
    printing = true;
    removeRows();
    setHeight(bottomSpacer, 0);
    const count = Math.min(view.length, PRINT_ROWS);
    appendRows(count);
    if (count < view.length) {
      printNote.textContent = "Printed: the first " + count + " of " + view.length + " rows, in the order shown. " +
                              "The filter narrows the rows to print.";
      printNote.hidden = false;
    }
  }
  function afterPrint() {
    if (!printing) return;
    printing = false;
    printNote.hidden = true;
    redraw();
  }
  window.addEventListener("beforeprint", beforePrint);
  window.addEventListener("afterprint", afterPrint);
  window.matchMedia("print").addEventListener("change", function (event) {
    if (event.matches) beforePrint();
    else afterPrint();
  });

  // Filter: a row stays when one of its cells holds what was typed, in any case; what narrows
  // the last filter searches only the rows that one kept. Each row's text is made when the page
  // opens, and made flat once (a text made by joining is a tree of its parts until first read),
  // so that no keystroke pays for it.
  const haystacks = rows.map(function (row, index) {
    let text = "";
    for (const field of columns) text += fields[field](row, index) + "\n";
    return text;
  });
  const flatten = /^/;
  for (const text of haystacks) flatten.test(text);
  let filtered = "";
  function patternOf(text) { return new RegExp(text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"), "i"); }
  function showCount() {
    const total = rows.length + (rows.length === 1 ? " row" : " rows");
    shown.textContent = view.length === rows.length ? total : view.length + " of " + total;
  }
  function applyFilter(again) {
    const wanted = filter.value.trim();
    if (wanted === filtered && !again) return;
    if (wanted === "") {
      view = ordered;
    } else {
      const pattern = patternOf(wanted);
      // Every row that holds the new text holds the last one too when the new one holds it.
      const narrows = !again && filtered !== "" && patternOf(filtered).test(wanted);
      view = (narrows ? view : ordered).filter(function (index) { return pattern.test(haystacks[index]); });
    }
    filtered = wanted;
    showCount();
    redraw();
  }
  filter.addEventListener("input", function () { applyFilter(false); });

  // Sorting: a click on a column's heading sorts by it, a second click the other way round.
  // Handles sort as the hexadecimal numbers they are, levels as numbers, the rest as text in
  // the reader's language with numbers in it taken by their value; rows that tie keep the order
  // of the check. Text is sorted first by a key that code units order almost as the collator
  // does (lower case, marks dropped, each number by its length, then its digits), so that the
  // collator's own sort after it finds the rows nearly in order and has little to do.
  const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
  function hexKey(text) { return text === "?" ? "" : text.toUpperCase().padStart(16, "0"); }
  function numberRun(run) {
    const digits = run.replace(/^0+(?=.)/, "");
    return "0" + String.fromCharCode(0x30 + Math.min(digits.length, 0xFFCF)) + digits;
  }
  function roughKey(text) {
    return text.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase().replace(/[0-9]+/g, numberRun);
  }
  function plainCompare(a, b) { return a < b ? -1 : a > b ? 1 : 0; }
  const sorts = {
    handle: { key: hexKey, compare: plainCompare },
    number: { key: Number, compare: function (a, b) { return a - b; } },
    text: { key: function (text) { return text; }, compare: collator.compare, rough: roughKey },
  };
  const keys = {};  // by field and sort: each row's key, made on the first sort by it
  function keysOf(field, sort, make) {
    const name = field + " " + sort;
    if (keys[name] === undefined) keys[name] = rows.map(function (row, index) { return make(fields[field](row, index)); });
    return keys[name];
  }
  function sortBy(column) {
    const heading = headers[column];
    const ascending = heading.getAttribute("aria-sort") !== "ascending";
    const kind = sorts[heading.dataset.sort] !== undefined ? heading.dataset.sort : "text";
    const sort = sorts[kind];
    const field = heading.dataset.field;
    const direction = ascending ? 1 : -1;
    const order = rows.map(function (row, index) { return index; });
    if (sort.rough !== undefined) {
      const rough = keysOf(field, "rough", sort.rough);
      order.sort(function (a, b) { return direction * plainCompare(rough[a], rough[b]) || a - b; });
    }
    const key = keysOf(field, kind, sort.key);
    const compare = sort.compare;
    order.sort(function (a, b) { return direction * compare(key[a], key[b]) || a - b; });
    ordered = order;
    for (const other of headers) other.setAttribute("aria-sort", "none");
    heading.setAttribute("aria-sort", ascending ? "ascending" : "descending");
    applyFilter(true);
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

  table.hidden = false;
  showCount();
  redraw();
  document.getElementById("tools").hidden = false;
})();
