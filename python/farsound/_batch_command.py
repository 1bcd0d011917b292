"""python3 -m farsound.batch: the ladder from the command line, its settings spelled as farsound-render's options.

Exit status: 0 when every output was written or skipped, 1 when any failed, 2 for a usage error, 130 interrupted.
"""

import argparse
import logging
import os
import sys

from . import _farsound
from .batch import Ladder

PROGRAM = "farsound.batch"


def _parser():
    parser = argparse.ArgumentParser(
        prog=f"python3 -m {PROGRAM}",
        description="Render audio files at a ladder of distances as Dask tasks, into DIR as NAME@D.EXT "
                    "(farsound-render's names). Existing outputs are skipped unless --overwrite is given.")
    parser.add_argument("inputs", nargs="+", metavar="INPUT",
                        help="an audio file, or a folder: its .wav, .aif, .aiff and .flac files")
    parser.add_argument("--out-dir", required=True, metavar="DIR", help="where the outputs go (made if missing)")
    parser.add_argument("--distances", required=True, metavar="D,D,...",
                        help="the distances, e.g. 30m,300m,3km (units as farsound-render takes them)")
    parser.add_argument("--overwrite", action="store_true", help="replace existing outputs (otherwise they are skipped)")
    cluster = parser.add_argument_group("cluster")
    cluster.add_argument("--scheduler", metavar="ADDRESS",
                         help="a running Dask scheduler, e.g. tcp://host:8786 (its workers must reach the files by "
                              "the same paths); without it, a local cluster")
    cluster.add_argument("--workers", type=int, metavar="N",
                         help="the local cluster's worker processes, one thread each (default: one per core)")
    cluster.add_argument("--quiet", action="store_true", help="no progress bar (there is none unless the output is a terminal)")
    settings = parser.add_argument_group("settings (as farsound-render takes them)")
    for option, keyword, value_name, help_text in _farsound.setting_options():
        if keyword != "distance":  # the ladder's
            settings.add_argument(option, dest=keyword, metavar=value_name or "VALUE", help=help_text or None)
    settings.add_argument("--preset", metavar="NAME", help="a location preset: sets temperature and humidity (unless given)")
    return parser


def _distances(text):
    """Distances separated by commas, as farsound-render reads --distances."""
    return [item.strip() for item in text.split(",") if item.strip()]


def _settings(arguments):
    keywords = [keyword for _, keyword, _, _ in _farsound.setting_options() if keyword != "distance"] + ["preset"]
    return {keyword: getattr(arguments, keyword) for keyword in keywords if getattr(arguments, keyword) is not None}


def _client(arguments, stack):
    """A client of the scheduler named, or of a local cluster of single-threaded worker processes."""
    from distributed import Client, LocalCluster

    if arguments.scheduler:
        return stack.enter_context(Client(arguments.scheduler))
    workers = arguments.workers or len(os.sched_getaffinity(0))
    cluster = stack.enter_context(LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                               dashboard_address=":0", silence_logs=logging.ERROR))
    return stack.enter_context(Client(cluster))


def _report(result):
    """One line per skipped output and per failure (an input failing at every distance said once); the tally."""
    said = set()
    for outcome in result.outcomes:
        if outcome.state == "skipped":
            print(f"{PROGRAM}: skipped {outcome.output}: it exists (--overwrite replaces it)", file=sys.stderr)
        elif outcome.state == "failed":
            line = f"{outcome.input}: {outcome.reason}"
            if line not in said:
                print(f"{PROGRAM}: {line}", file=sys.stderr)
                said.add(line)
    tally = f"wrote {len(result.written)} of {len(result.outcomes)} files"
    if result.failed:
        tally += f", {len(result.failed)} failed"
    if result.skipped:
        tally += f", {len(result.skipped)} skipped"
    print(f"{PROGRAM}: {tally}", file=sys.stderr)


def main(argv=None):
    import contextlib

    parser = _parser()
    arguments = parser.parse_args(argv)
    if arguments.workers is not None and (arguments.workers < 1 or arguments.scheduler):
        parser.error("--workers needs a number above 0, and no --scheduler")
    try:
        ladder = Ladder.plan(arguments.inputs, arguments.out_dir, _distances(arguments.distances), arguments.overwrite,
                             _settings(arguments), function=PROGRAM)
    except (ValueError, TypeError, OSError) as error:
        parser.error(str(error))
    if not ladder.jobs:
        parser.error("no audio files (.wav, .aif, .aiff, .flac) among the inputs")
    try:
        with contextlib.ExitStack() as stack:
            # No cluster when every output is settled already (skipped, or its input missing).
            client = _client(arguments, stack) if len(ladder.settled) < len(ladder.jobs) else None
            result = ladder.run(client, progress=sys.stdout.isatty() and not arguments.quiet)
    except KeyboardInterrupt:
        print(f"{PROGRAM}: interrupted", file=sys.stderr)
        return 130
    finally:
        ladder.remove_partial_files()  # after the local cluster is closed: no worker writes any more
    _report(result)
    return 0 if result.ok else 1
