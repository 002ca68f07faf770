// Rows of one height in a scrolling box, only those in view drawn. A box
// taller than browsers allow an element to be is scaled: its scroll bar
// then moves through the rows faster than one pixel a pixel. Reads FirstWhere of sorted.js.
const kMaxHeight = 8_000_000;

function VirtualRows(scroller, draw) {
  const spacer = document.createElement("div");
  spacer.className = "spacer";
  spacer.style.position = "relative";
  scroller.replaceChildren(spacer);
  let count = 0, unit = 20, extra = null, scale = 1;
  let drawn = new Map();
  let queued = false;

  // In rows of `unit` pixels; `extra`[i] is the rows taken beyond one each before row i.
  const Top = (i) => (i + (extra !== null ? extra[i] : 0)) * unit;
  const Height = (i) => Top(i + 1) - Top(i);

  function IndexAt(y) {
    if (extra === null) return Math.max(0, Math.min(count - 1, Math.floor(y / unit)));
    return Math.max(0, FirstWhere(count, (i) => Top(i) > y) - 1);
  }

  function Draw() {
    queued = false;
    const view = scroller.clientHeight;
    const virtualTop = scroller.scrollTop * scale;
    const keep = new Map();
    if (count > 0) {
      const first = IndexAt(virtualTop), last = IndexAt(virtualTop + view);
      const offset = scroller.scrollTop - virtualTop;
      for (let i = first; i <= last; i++) {
        const row = drawn.get(i) ?? draw(i);
        row.style.top = `${Top(i) + offset}px`;
        keep.set(i, row);
      }
    }
    for (const [i, row] of drawn) {
      if (!keep.has(i)) row.remove();
    }
    for (const row of keep.values()) {
      if (row.parentNode !== spacer) spacer.append(row);
    }
    drawn = keep;
  }

  scroller.addEventListener("scroll", () => {
    if (!queued) {
      queued = true;
      requestAnimationFrame(Draw);
    }
  });

  return {
    Set(newCount, newUnit, newExtra = null) {
      count = newCount;
      unit = newUnit;
      extra = newExtra;
      const total = Top(count);
      const height = Math.min(total, kMaxHeight);
      spacer.style.height = `${height}px`;
      const view = scroller.clientHeight;
      scale = total > height ? (total - view) / Math.max(height - view, 1) : 1;
      this.Redraw();
    },
    Redraw() {
      for (const row of drawn.values()) row.remove();
      drawn = new Map();
      Draw();
    },
    // Scrolls row `i` into the box's view, a third down, unless it is in view.
    Reveal(i) {
      const view = scroller.clientHeight;
      const top = Top(i), now = scroller.scrollTop * scale;
      if (top < now || top + Height(i) > now + view) {
        scroller.scrollTop = Math.max(0, top - view / 3) / scale;
      }
      Draw();
      return drawn.get(i);
    },
    Each(use) {
      drawn.forEach(use);
    },
  };
}
