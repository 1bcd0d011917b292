"""Farsound: makes a sound far away through open air.

render(audio, sample_rate, **settings) renders a whole signal as farsound-render renders a file;
Engine(sample_rate, channels, max_block) processes a stream block by block. farsound.batch renders files at a ladder of
distances on a Dask cluster (python3 -m farsound.batch; it needs SoundFile and Dask's distributed, and is imported only
when asked for).
"""

from ._farsound import Engine, render

__all__ = ["Engine", "render"]
