"""A line chart on logarithmic axes as SVG, for the benchmark reports: one line per series,
points with a tooltip, decades on both axes. Only the standard library is used."""

import math

SUPERSCRIPTS = str.maketrans("0123456789", "\u2070\u00b9\u00b2\u00b3\u2074\u2075\u2076\u2077\u2078\u2079")


def power_of_ten(n):
    return "10" + str(int(round(math.log10(n)))).translate(SUPERSCRIPTS)


def log_chart(title, x_label, y_label, xs, series, y_format, point_title, legend_outside=False):
    """The SVG text. `xs` are the x values shown on the axis, as powers of ten; `series` is a
    list of (label, colour, [(x, y), ...]); `y_format(decade)` writes a decade of the y axis and
    `point_title(label, x, y)` a point's tooltip. The legend is inside the plot, top left, or
    to its right with `legend_outside`."""
    width, height = 640, 420
    left, right, top, bottom = 80, 220 if legend_outside else 30, 40, 60
    plot_w, plot_h = width - left - right, height - top - bottom
    all_y = [y for _, _, points in series for _, y in points]
    y_lo = 10 ** math.floor(math.log10(min(all_y)))
    y_hi = 10 ** math.ceil(math.log10(max(all_y)))
    if y_hi == y_lo:
        y_hi *= 10
    x_lo, x_hi = math.log10(xs[0]), math.log10(xs[-1])
    if x_hi == x_lo:
        x_hi += 1

    def x_of(n):
        return left + (math.log10(n) - x_lo) / (x_hi - x_lo) * plot_w

    def y_of(t):
        return top + plot_h - (math.log10(t) - math.log10(y_lo)) / (math.log10(y_hi) - math.log10(y_lo)) * plot_h

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{left + plot_w / 2}" y="22" text-anchor="middle" font-size="14">{title}</text>']
    decade = y_lo
    while decade <= y_hi * 1.0001:
        y = y_of(decade)
        out.append(f'<line x1="{left}" y1="{y:.1f}" x2="{left + plot_w}" y2="{y:.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{left - 6}" y="{y + 4:.1f}" text-anchor="end">{y_format(decade)}</text>')
        decade *= 10
    for n in xs:
        x = x_of(n)
        out.append(f'<line x1="{x:.1f}" y1="{top}" x2="{x:.1f}" y2="{top + plot_h}" stroke="#ddd"/>')
        out.append(f'<text x="{x:.1f}" y="{top + plot_h + 18}" text-anchor="middle">{power_of_ten(n)}</text>')
    out.append(f'<rect x="{left}" y="{top}" width="{plot_w}" height="{plot_h}" fill="none" stroke="black"/>')
    out.append(f'<text x="{left + plot_w / 2}" y="{height - 16}" text-anchor="middle">{x_label}</text>')
    out.append(f'<text x="18" y="{top + plot_h / 2}" text-anchor="middle" '
               f'transform="rotate(-90 18 {top + plot_h / 2})">{y_label}</text>')
    for i, (label, colour, points) in enumerate(series):
        path = " ".join(f"{x_of(n):.1f},{y_of(t):.1f}" for n, t in points)
        out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for n, t in points:
            out.append(f'<circle cx="{x_of(n):.1f}" cy="{y_of(t):.1f}" r="3.5" fill="{colour}">'
                       f'<title>{point_title(label, n, t)}</title></circle>')
        ly = top + 20 + 22 * i
        lx = left + plot_w + 14 if legend_outside else left + 14
        out.append(f'<line x1="{lx}" y1="{ly}" x2="{lx + 24}" y2="{ly}" stroke="{colour}" stroke-width="2"/>')
        out.append(f'<text x="{lx + 30}" y="{ly + 4}">{label}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"
