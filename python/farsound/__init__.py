"""Farsound: makes a sound far away through open air.

render(audio, sample_rate, **settings) renders a whole signal as farsound-render renders a file;
Engine(sample_rate, channels, max_block) processes a stream block by block.
"""

from ._farsound import Engine, render

__all__ = ["Engine", "render"]
