"""What a ladder renders: the inputs found, and one job per input and distance, named as farsound-render names them."""

import dataclasses
import glob
import pathlib

from . import _farsound

# The formats farsound-render reads and writes, by extension; an output keeps its input's extension.
AUDIO_EXTENSIONS = ("wav", "aif", "aiff", "flac")
# (soundfile's format, its subtype) of each output format: the renderer's defaults, 32-bit float WAV, 24-bit AIFF
# and FLAC.
OUTPUT_FORMATS = {"wav": ("WAV", "FLOAT"), "aif": ("AIFF", "PCM_24"), "aiff": ("AIFF", "PCM_24"), "flac": ("FLAC", "PCM_24")}
# A partial output's name ends so: never an audio file's, so no batch takes it for an input or an output.
PARTIAL_SUFFIX = ".part"


@dataclasses.dataclass(frozen=True)
class Job:
    """One output: an input rendered at one distance. Picklable, for a Dask worker."""

    input: str  # as found or given
    output: str  # the file the finished render is renamed to
    distance: object  # the distance as given ("300m", or a number of metres), for render()
    rung: str  # its name in the output's ("300m")
    partial_prefix: str  # partial files of this job are <partial_prefix><random>.part, beside the output

    @property
    def output_format(self):
        """(format, subtype) for soundfile: the output's extension's, else 32-bit float WAV."""
        return OUTPUT_FORMATS.get(pathlib.Path(self.output).suffix[1:].lower(), OUTPUT_FORMATS["wav"])


def find_inputs(paths):
    """The audio files of each folder (by extension, sorted, hidden files left out) and the files given, in order.

    A path that does not exist stays in the list: its job fails by name, as the renderer's does.
    """
    if isinstance(paths, (str, pathlib.PurePath)):
        paths = [paths]
    found = []
    for path in map(pathlib.Path, paths):
        if path.is_dir():
            found.extend(sorted(p for p in path.iterdir()
                                if p.is_file() and not p.name.startswith(".")
                                and p.suffix[1:].lower() in AUDIO_EXTENSIONS))
        else:
            found.append(path)
    return found


def rung_names(distances):
    """Each distance with its rung name; ValueError for a distance the parameter table refuses, or two of one name."""
    if isinstance(distances, (str, int, float)):
        distances = [distances]
    names = {}
    for distance in distances:
        name = _farsound.distance_name(distance)
        if name in names:
            raise ValueError(f"distances: {name} is given twice")
        names[name] = distance
    if not names:
        raise ValueError("distances: give at least one distance, e.g. ['30m', '300m']")
    return [(distance, name) for name, distance in names.items()]


def plan_jobs(inputs, out_dir, rungs, run_token):
    """One job per input and rung, in that order; ValueError when two would write one file (two inputs of one name).

    run_token makes this run's partial files its own.
    """
    out_dir = pathlib.Path(out_dir)
    jobs, writers = [], {}
    for path in inputs:
        extension = path.suffix[1:] if path.suffix[1:].lower() in AUDIO_EXTENSIONS else "wav"
        for distance, rung in rungs:
            name = _farsound.ladder_file_name(path.stem, distance, extension)
            output = out_dir / name
            if output in writers:
                if writers[output] == path:
                    raise ValueError(f"{path} is given twice")
                raise ValueError(f"{writers[output]} and {path} would both be written to {output}; "
                                 "render them into different folders")
            writers[output] = path
            jobs.append(Job(str(path), str(output), distance, rung, str(out_dir / f".{name}.{run_token}.")))
    return jobs


def partial_files(job):
    """The partial files the job's attempts left (a worker killed while it wrote one)."""
    return sorted(glob.glob(glob.escape(job.partial_prefix) + "*" + PARTIAL_SUFFIX))
