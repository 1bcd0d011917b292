"""The result keeps the input's shape and dtype; travel time adds its tail."""

import numpy as np
import pytest

import farsound
from conftest import noise_and_tone

RATE = 48000


@pytest.mark.parametrize("dtype", [np.float32, np.float64])
@pytest.mark.parametrize("shape", [(4800,), (4800, 1), (4800, 2)])
def test_shape_and_dtype_are_kept(shape, dtype):
    audio = noise_and_tone(shape[0], 1 if len(shape) == 1 else shape[1]).reshape(shape).astype(dtype)
    rendered = farsound.render(audio, RATE, distance="300m")
    assert rendered.shape == shape
    assert rendered.dtype == dtype
    assert np.all(np.isfinite(rendered))


def test_float64_renders_as_its_float32_samples():
    audio = noise_and_tone(4800, 2).astype(np.float64) + 1e-12
    rendered = farsound.render(audio, RATE, distance="1km")
    as_float32 = farsound.render(audio.astype(np.float32), RATE, distance="1km")
    assert np.array_equal(rendered, as_float32.astype(np.float64))


def test_strided_and_fortran_ordered_input_read_as_their_values():
    audio = noise_and_tone(9600, 2)
    expected = farsound.render(np.ascontiguousarray(audio[::2]), RATE, distance="2km")
    assert np.array_equal(farsound.render(audio[::2], RATE, distance="2km"), expected)
    assert np.array_equal(farsound.render(np.asfortranarray(audio[::2]), RATE, distance="2km"), expected)


def test_input_is_not_modified():
    audio = noise_and_tone(4800, 2)
    kept = audio.copy()
    farsound.render(audio, RATE, distance="1km", travel="doppler")
    assert np.array_equal(audio, kept)


def test_travel_time_adds_the_travel_time_over_the_farthest_distance():
    # 20 C in dry-ish air: about 343 m/s (331.3 sqrt(1 + T/273.15)); humidity adds well under 1 %.
    audio = noise_and_tone(4800, 1)[:, 0]
    rendered = farsound.render(audio, RATE, distance="686m", temperature="20C", travel="doppler")
    expected_tail = 686.0 / (331.3 * np.sqrt(1 + 20 / 273.15)) * RATE
    tail = rendered.shape[0] - audio.shape[0]
    assert abs(tail - expected_tail) < 0.01 * expected_tail
    # The delayed sound arrives after about 2 s: the first 1.9 s are silent.
    assert np.max(np.abs(rendered[: int(1.9 * RATE)])) == 0.0
    assert np.max(np.abs(rendered[int(1.9 * RATE):])) > 0.01


def test_a_moving_path_per_sample_matches_the_same_path_as_points():
    # Points at every sample's own distance describe the same motion as the two-point path.
    frames = 24000
    audio = noise_and_tone(frames, 2)
    metres = np.linspace(400.0, 20.0, frames)
    by_points = farsound.render(audio, RATE, path=["0s:400m", f"{(frames - 1) / RATE!r}s:20m"])
    by_samples = farsound.render(audio, RATE, path=metres)
    # The per-sample path skips the points' round trip through the parameter's float value.
    assert np.max(np.abs(by_points - by_samples)) < 1e-3


def test_empty_input_gives_empty_output():
    rendered = farsound.render(np.zeros((0, 2), np.float32), RATE, distance="1km")
    assert rendered.shape == (0, 2)
