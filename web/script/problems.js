// The problem list: the problems of the kinds chosen (check_problems.js), each one step
// away. Reads `run`, the run shown, and `place`, where the person is in it.

function ProblemCount() {
  return run === null ? 0 : run.shownProblems.length;
}

function ShownProblem(j) {
  return run.allProblems[run.shownProblems[j]];
}

function ProblemRow(j) {
  const item = document.createElement("div");
  item.setAttribute("role", "listitem");
  const button = document.createElement("button");
  button.type = "button";
  button.className = "problem";
  const shown = ShownProblem(j);
  const problem = DescribeProblem(shown);
  if (problem.stop) button.classList.add("stop");
  if (!IsError(shown.kind)) button.classList.add("flag");
  if (shown.after) button.classList.add("after");
  button.setAttribute("aria-current", String(j === place.problem));
  FillProblem(button, problem);
  if (problemLayout.heights.has(j)) button.style.height = `${problemLayout.heights.get(j)}px`;
  button.addEventListener("click", () => GoToProblem(j));
  item.className = "problem-item";
  item.style.position = "absolute";
  item.style.left = item.style.right = "0";
  item.append(button);
  return item;
}

function FillProblem(button, problem) {
  const where = document.createElement("span");
  where.className = "where";
  where.textContent = problem.where;
  button.append(where, "\n", problem.text);
}

// Each problem is read whole, wrapped where the list is narrow: every row as
// high as the longest a record's entry can be, the last one as its text needs.
let problemLayout = { unit: 44, heights: new Map() };

function ProblemHeight(problem) {
  const probe = document.createElement("button");
  probe.className = "problem";
  probe.style.height = "auto";
  probe.style.visibility = "hidden";
  FillProblem(probe, problem);
  problemList.append(probe);
  const height = probe.getBoundingClientRect().height;
  probe.remove();
  return Math.ceil(height);
}

function LayOutProblems() {
  const count = ProblemCount();
  let unit = Px("--problem-row");
  if (count > 0) {
    const most = (n) => Count(Math.max(n, 1_000_000)).replace(/\d/g, "8");
    unit = Math.max(unit, ProblemHeight({
      where: Message("Line %s \u00b7 after the stop, not in result.txt \u00b7 %s",
        most(run.listingLines.at(-1) ?? 0), Message("check value %s, printed %s", "88", "88")),
      text: "8888 : 88 88 88 88 88 88 88 88 ($88)? {8x} {x8} {Bx} {xB}",
    }));
    const named = Message("%s, column %s", Message("lower-case %s", "a"), most(0));
    unit = Math.max(unit, ProblemHeight({
      where: Message("Line %s \u00b7 report line %s \u00b7 %s", most(0), most(0),
        `"?": ${[named, named, named, Message("%s more", most(0))].join("; ")}`),
      text: "8888 : 88 88 88 88 88 88 88 88 ($88)? {8x} {x8} {Bx} {xB}",
    }));
  }
  // A failure's message may be longer than a record's text: the first failures take the rows
  // they need, where the lines after the stop fail again and again the rest are cut.
  let extra = null;
  problemLayout = { unit, heights: new Map() };
  for (let j = 0, failures = 0; j < count && failures < 100; j++) {
    const p = ShownProblem(j);
    if (p.kind !== "failure") continue;
    failures++;
    const rows = Math.max(1, Math.ceil(ProblemHeight(DescribeProblem(p)) / unit));
    if (rows === 1) continue;
    extra ??= new Uint32Array(count + 1);
    problemLayout.heights.set(j, rows * unit);
  }
  if (extra !== null) {
    for (let j = 0; j < count; j++) {
      extra[j + 1] = extra[j] + (problemLayout.heights.has(j) ? problemLayout.heights.get(j) / unit - 1 : 0);
    }
  }
  problemList.style.setProperty("--problem-row", `${unit}px`);
  problems.Set(count, unit, extra);
}

function GoToProblem(j) {
  const total = ProblemCount();
  if (total === 0) return;
  // Focus in the list moves with the problem chosen; anywhere else it stays.
  const inList = problemList.contains(document.activeElement);
  place.problem = (j + total) % total;
  MarkProblem();
  const row = problems.Reveal(place.problem);
  if (inList) row?.firstChild.focus({ preventScroll: true });
  const p = ShownProblem(place.problem);
  if (p.reportLine >= 0) {
    GoToReportLine(p.reportLine);
  } else if (p.kind === "failure" && !p.after) {
    GoToReportLine(run.starts.length - 2);
    failureBox.scrollIntoView({ block: "nearest" });
  }
  RevealInEditor(p.line);
}

function MarkProblem() {
  problems.Each((row, k) => {
    row.firstChild.setAttribute("aria-current", String(k === place.problem));
  });
}

function StepProblem(step) {
  if (ProblemCount() === 0) return;
  // None chosen yet: from the listing line of the report line in view.
  const fromLine = place.line >= 0 ? run.listingLines[place.line] : 0;
  GoToProblem(StepAmong(ProblemCount(), place.problem, step, fromLine, (k) => ShownProblem(k).line));
}
