"""One ladder job, as a Dask worker runs it: read the input, open a partial file, render and write it, and rename it
when complete.

The partial file sits beside the output under a name no batch takes for audio (.<output>.<run>.<random>.part), so an
output either is whole or is not there. A worker killed while rendering or writing leaves its partial file; the
client removes it (_ladder_plan.partial_files).
"""

import os
import secrets

import numpy as np
import soundfile

from ._farsound import render
from ._ladder_plan import PARTIAL_SUFFIX

WRITTEN, FAILED = "written", "failed"


def render_job(job, settings):
    """(WRITTEN, "") or (FAILED, reason): every error of this job is its outcome, not the batch's."""
    try:
        audio, sample_rate = soundfile.read(job.input, dtype="float32")
    except Exception as error:  # soundfile's errors name the file and why it cannot be read
        return FAILED, _reason(error)
    partial = f"{job.partial_prefix}{secrets.token_hex(4)}{PARTIAL_SUFFIX}"
    try:
        # Made here and only here (never an existing file), with the permissions a new output gets, before the render
        # as the renderer opens its output: a worker that dies rendering leaves it for the client to remove.
        descriptor = os.open(partial, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o644)
    except OSError as error:
        return FAILED, f"cannot write {job.output}: {error.strerror or error}"
    with os.fdopen(descriptor, "w+b") as file:
        try:
            rendered = render(audio, sample_rate, distance=job.distance, **settings)
        except Exception as error:  # the engine refuses the audio (3 channels) or its rate
            return _failed(partial, file, _reason(error))
        try:
            _write(file, rendered, sample_rate, *job.output_format)
        except Exception as error:  # the disk is full
            return _failed(partial, file, f"cannot write {job.output}: {_reason(error)}")
    try:
        os.replace(partial, job.output)
    except OSError as error:
        _remove(partial)
        return FAILED, f"cannot move the finished file to {job.output}: {error.strerror or error}"
    return WRITTEN, ""


def _write(file, audio, sample_rate, file_format, subtype):
    """The whole file, on the disk before it is renamed into place."""
    if subtype != "FLOAT":
        audio = _as_the_renderer_quantises(audio)
    soundfile.write(file, audio, sample_rate, subtype=subtype, format=file_format)
    file.flush()
    os.fsync(file.fileno())


def _as_the_renderer_quantises(audio):
    """32-bit integers as the renderer's writers make them of float samples (rounded to even from 32-bit full scale,
    held at full scale beyond it), so that a 24-bit file, which keeps their top 24 bits, holds the renderer's samples.
    """
    scaled = np.rint(audio.astype(np.float64) * 2147483647.0)
    return np.clip(scaled, -2147483648.0, 2147483647.0).astype(np.int32)


def _failed(partial, file, reason):
    file.close()
    _remove(partial)
    return FAILED, reason


def _remove(path):
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass


def _reason(error):
    return str(error) or type(error).__name__
