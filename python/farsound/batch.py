"""Renders files at a ladder of distances as Dask tasks: one task per file and distance, on a cluster.

    python3 -m farsound.batch sfx/ --out-dir far/ --distances 30m,300m,3km [--scheduler tcp://host:8786]

or, from Python, render_ladder(client, inputs, out_dir, distances, **settings). The outputs are named as
farsound-render names a ladder's (door@300m.wav), existing ones are skipped unless overwrite is set, and each is
written to a partial file and renamed when complete: an output is whole or not there, also when a worker dies. The
workers must reach the inputs and the output folder by the same paths as the caller (one machine, or a shared file
system) and have this package.
"""

import dataclasses
import os
import pathlib
import secrets

from ._ladder_job import FAILED, WRITTEN, render_job
from ._ladder_plan import find_inputs, partial_files, plan_jobs, rung_names
from . import _farsound

SKIPPED = "skipped"


@dataclasses.dataclass(frozen=True)
class Outcome:
    """What became of one output: state is "written", "skipped" or "failed" (then reason says why)."""

    input: str
    output: str
    distance: object
    state: str
    reason: str = ""


@dataclasses.dataclass(frozen=True)
class LadderResult:
    """Every output's outcome, in the order of the inputs and then the distances."""

    outcomes: tuple

    @property
    def written(self):
        return [o for o in self.outcomes if o.state == WRITTEN]

    @property
    def skipped(self):
        return [o for o in self.outcomes if o.state == SKIPPED]

    @property
    def failed(self):
        return [o for o in self.outcomes if o.state == FAILED]

    @property
    def ok(self):
        """True when no output failed."""
        return not self.failed


class Ladder:
    """A planned ladder: its jobs, which of them are settled before any renders (skipped, input missing), and the
    settings. plan() checks everything that can be checked before a cluster is involved."""

    def __init__(self, jobs, settled, settings, input_names):
        self.jobs = jobs
        self.settled = settled  # job index -> Outcome
        self.settings = settings
        self.input_names = input_names  # a job's input (absolute) -> as found or given, for messages

    @classmethod
    def plan(cls, inputs, out_dir, distances, overwrite, settings, function="render_ladder()"):
        """ValueError or TypeError for settings or distances render() would refuse, or two inputs of one name."""
        _farsound.check_settings(function, **settings)
        rungs = rung_names(distances)
        out_dir = pathlib.Path(os.path.abspath(out_dir))
        found = [(str(path), pathlib.Path(os.path.abspath(path))) for path in find_inputs(inputs)]
        jobs = plan_jobs([absolute for _, absolute in found], out_dir, rungs, secrets.token_hex(4))
        out_dir.mkdir(parents=True, exist_ok=True)
        names = {str(absolute): given for given, absolute in found}
        settled = {}
        for index, job in enumerate(jobs):
            if not os.path.isfile(job.input):
                settled[index] = Outcome(names[job.input], job.output, job.distance, FAILED,
                                         f"input file not found: {job.input}")
            elif os.path.exists(job.output) and not overwrite:
                settled[index] = Outcome(names[job.input], job.output, job.distance, SKIPPED,
                                         "it exists (overwrite replaces it)")
        return cls(jobs, settled, dict(settings), names)

    def run(self, client, progress=False):
        """Renders the jobs not settled on the client's cluster and waits for all; a LadderResult. The client may be
        None when every job is settled."""
        import distributed

        outcomes = dict(self.settled)
        pending = [index for index in range(len(self.jobs)) if index not in self.settled]
        if not pending:
            return LadderResult(tuple(outcomes[index] for index in range(len(self.jobs))))
        futures = {client.submit(render_job, self.jobs[index], self.settings, pure=False): index for index in pending}
        try:
            # The caller's client, not whichever Dask takes as its default.
            if progress:
                distributed.progress(list(futures), scheduler=client.scheduler.address)
            for future in distributed.as_completed(list(futures), loop=client.loop):
                index = futures[future]
                job = self.jobs[index]
                state, reason = _result_of(future)
                outcomes[index] = Outcome(self.input_names[job.input], job.output, job.distance, state, reason)
                self._remove_partial_files_of(job)  # those of attempts on workers that died
        except BaseException:
            client.cancel(list(futures))
            raise
        return LadderResult(tuple(outcomes[index] for index in range(len(self.jobs))))

    def remove_partial_files(self):
        """Removes every partial file the jobs left: after an interrupted run, once no worker writes any more."""
        for job in self.jobs:
            self._remove_partial_files_of(job)

    @staticmethod
    def _remove_partial_files_of(job):
        for path in partial_files(job):
            try:
                os.unlink(path)
            except FileNotFoundError:
                pass


def _result_of(future):
    """The job's (state, reason); a task that never returned is a failure with Dask's reason."""
    from distributed import KilledWorker

    if future.status == "finished":
        return future.result()
    if future.status == "cancelled":
        return FAILED, "cancelled before it finished"
    error = future.exception()
    if isinstance(error, KilledWorker):
        retries = getattr(error, "allowed_failures", None)
        if not retries:
            return FAILED, "its worker died while rendering it (KilledWorker)"
        return FAILED, f"its worker died while rendering it, and so did the workers of its {retries} retries (KilledWorker)"
    return FAILED, f"{type(error).__name__}: {error}"


def render_ladder(client, inputs, out_dir, distances, *, overwrite=False, progress=False, **settings):
    """Renders every input at every distance on the Dask cluster of client into out_dir; a LadderResult.

    inputs: a folder (its .wav, .aif, .aiff and .flac files), a file, or a list of them. distances: ["30m", "300m",
    "3km"] as render() takes a distance (a number is metres). settings: render()'s other settings (temperature,
    humidity, design, travel, preset, ...). Outputs are <stem>@<distance>.<ext> as farsound-render names them, in the
    input's format (WAV as 32-bit float, AIFF and FLAC as 24-bit). A file that cannot be read or rendered fails alone,
    with its reason; the others are written. An output that exists is skipped unless overwrite is true. progress:
    Dask's progress bar while the tasks run.

    Raises ValueError or TypeError (before anything is rendered) for settings or distances render() refuses, and
    when two inputs would write one output.
    """
    ladder = Ladder.plan(inputs, out_dir, distances, overwrite, settings)
    try:
        return ladder.run(client, progress)
    finally:
        ladder.remove_partial_files()


if __name__ == "__main__":
    from ._batch_command import main

    raise SystemExit(main())
