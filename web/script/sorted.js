// Binary search over anything kept in order: lines, report offsets, rows.

// The first of places 0 to `count` - 1 where `holds(k)` is true, where it is false before some
// place and true from there on; `count` where it holds nowhere.
function FirstWhere(count, holds) {
  let low = 0, high = count;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (holds(middle)) high = middle;
    else low = middle + 1;
  }
  return low;
}
