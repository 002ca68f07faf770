// The problem list: every break, flagged line and line with "?", and the failing line,
// each one step away. Reads `run`, the run shown, and `place`, where the person is in it.

// The failing line is the last problem.
function ProblemCount() {
  return run === null ? 0 : run.problems.length + (run.failureLine > 0 ? 1 : 0);
}

function ProblemRow(j) {
  const item = document.createElement("div");
  item.setAttribute("role", "listitem");
  const button = document.createElement("button");
  button.type = "button";
  button.className = "problem";
  const problem = DescribeProblem(j);
  if (problem.stop) button.classList.add("stop");
  button.setAttribute("aria-current", String(j === place.problem));
  FillProblem(button, problem);
  if (j === ProblemCount() - 1) button.style.height = `${problemLayout.lastHeight}px`;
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
let problemLayout = { unit: 44, lastHeight: 44 };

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
      where: Message("Line %s \u00b7 report line %s \u00b7 %s", most(run.listingLines.at(-1) ?? 0),
        most(run.kinds.length), Message("%s and %s", '"?"', Translated("flags"))),
      text: "8888 : 88 88 88 88 88 88 88 88 ($88)? {8x} {x8} {Bx} {xB}",
    }));
  }
  const lastRows = count > 0 ? Math.max(1, Math.ceil(ProblemHeight(DescribeProblem(count - 1)) / unit)) : 1;
  problemLayout = { unit, lastHeight: lastRows * unit };
  problemList.style.setProperty("--problem-row", `${unit}px`);
  let extra = null;
  if (lastRows > 1) {
    extra = new Uint32Array(count + 1);
    extra[count] = lastRows - 1;
  }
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
  if (place.problem >= run.problems.length) {
    GoToReportLine(run.starts.length - 2);
    failureBox.scrollIntoView({ block: "nearest" });
    RevealInEditor(run.failureLine);
    return;
  }
  const i = run.problems[place.problem];
  GoToReportLine(i);
  RevealInEditor(run.listingLines[i]);
}

function MarkProblem() {
  problems.Each((row, k) => {
    row.firstChild.setAttribute("aria-current", String(k === place.problem));
  });
}

function StepProblem(step) {
  if (ProblemCount() === 0) return;
  if (place.problem < 0) {
    // From the line in view: the first problem after it, or before it.
    let j = 0;
    while (j < run.problems.length && run.problems[j] < Math.max(place.line, 0)) j++;
    GoToProblem(step > 0 ? j : j - 1);
  } else {
    GoToProblem(place.problem + step);
  }
}
