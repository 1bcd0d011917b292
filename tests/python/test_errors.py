"""Bad input raises an exception that names the argument and its value; nothing crashes."""

import math
import re

import numpy as np
import pytest

import farsound

RATE = 48000
STEREO = np.zeros((4800, 2), np.float32)


def with_sample(value, frame=5, channel=1):
    audio = STEREO.copy()
    audio[frame, channel] = value
    return audio


# (description, arguments, settings, exception, message pattern)
RENDER_CASES = [
    ("unknown unit", (STEREO, RATE), dict(distance="3parsecs"), ValueError, "distance: unknown distance unit 'parsecs'"),
    ("distance out of range", (STEREO, RATE), dict(distance="40km"), ValueError, "distance: distance must be between"),
    ("negative metres", (STEREO, RATE), dict(distance=-5), ValueError, "distance: "),
    ("temperature out of range", (STEREO, RATE), dict(temperature="500F"), ValueError, "temperature: temperature must be"),
    ("unknown design", (STEREO, RATE), dict(design="fuzzy"), ValueError, "design: "),
    ("unknown travel", (STEREO, RATE), dict(travel="warp"), ValueError, "travel: "),
    ("unknown ground", (STEREO, RATE), dict(ground="sand"), ValueError,
     "ground: --ground must be off, hard, grass, snow, soil or water"),
    ("height out of range", (STEREO, RATE), dict(source_height="120m"), ValueError,
     "source_height: source height must be between 0 and 100 m"),
    ("nan setting", (STEREO, RATE), dict(gain=math.nan), ValueError, "gain: "),
    ("unknown preset", (STEREO, RATE), dict(preset="Atlantis"), ValueError, 'preset: unknown preset "Atlantis"; the presets are: "'),
    ("unknown keyword", (STEREO, RATE), dict(colour="red"), TypeError, "unexpected keyword argument 'colour'"),
    ("setting of a wrong type", (STEREO, RATE), dict(distance=[1]), TypeError, "distance: expected a str or a number, got list"),
    ("boolean setting", (STEREO, RATE), dict(humidity=True), TypeError, "humidity: expected a str or a number, got bool"),
    ("falling path times", (STEREO, RATE), dict(path=["0s:500m", "0s:20m"]), ValueError, "path: the times must rise"),
    ("partly timed path", (STEREO, RATE), dict(path=["1s:500m", "20m"]), ValueError, "path: give every point a time, or none"),
    ("bad path time", (STEREO, RATE), dict(path=["soon:500m"]), ValueError, "path: the time of 'soon:500m'"),
    ("bad path distance", (STEREO, RATE), dict(path=["0s:5 furlongs"]), ValueError, "path: unknown distance unit"),
    ("path as one string", (STEREO, RATE), dict(path="0s:500m"), TypeError, "path: expected a list or tuple"),
    ("empty path", (STEREO, RATE), dict(path=[]), ValueError, "path: needs at least one point"),
    ("path and distance", (STEREO, RATE), dict(path=["1km"], distance="1km"), ValueError, "distance: cannot be combined with path"),
    ("path and pass-by", (STEREO, RATE), dict(path=["1km"], pass_by=("10m/s", "5m")), ValueError, "pass_by: cannot be combined"),
    ("per-sample path of another length", (STEREO, RATE), dict(path=np.full(10, 100.0)), ValueError,
     "path: an array of 10 distances for 4800 samples"),
    ("per-sample path with nan", (STEREO, RATE), dict(path=np.full(4800, math.nan)), ValueError, "path: sample 0 is nan m"),
    ("per-sample path beyond range", (STEREO, RATE), dict(path=np.full(4800, 1e6)), ValueError, "path: sample 0 is 1e\\+06 m"),
    ("unknown speed", (STEREO, RATE), dict(pass_by=("fast", "15m")), ValueError, "pass_by: unknown speed 'fast'"),
    ("pass-by without closest", (STEREO, RATE), dict(pass_by=("90km/h",)), ValueError, "pass_by: needs \\(speed, closest\\)"),
    ("bad pass-by moment", (STEREO, RATE), dict(pass_by=("90km/h", "15m", "later")), ValueError, "pass_by: the moment 'later'"),
    ("pass-by faster than half the speed of sound", (STEREO, RATE), dict(pass_by=("200m/s", "15m"), travel="doppler"),
     ValueError, "pass_by: the source moves at 200.0 m/s; travel time follows sources up to half the speed of sound"),
    ("path faster than half the speed of sound", (STEREO, RATE), dict(path=["0s:5km", "1s:10m"], travel="delay"),
     ValueError, "path: the source moves at 4990.0 m/s"),
    ("integer audio", (STEREO.astype(np.int16), RATE), {}, TypeError, "audio: dtype int16 is not float32 or float64"),
    ("complex audio", (STEREO.astype(np.complex64), RATE), {}, TypeError, "audio: dtype complex64"),
    ("audio as a list", ([0.0, 0.1], RATE), {}, TypeError, "audio: expected a numpy.ndarray"),
    ("three channels", (np.zeros((100, 3), np.float32), RATE), {}, ValueError, "audio: 3 channels; farsound takes mono or stereo"),
    ("no channels", (np.zeros((100, 0), np.float32), RATE), {}, ValueError, "audio: 0 channels"),
    ("three dimensions", (np.zeros((10, 2, 2), np.float32), RATE), {}, ValueError, "audio: shape with 3 dimensions"),
    ("nan sample", (with_sample(math.nan), RATE), {}, ValueError, "audio: sample 5 of channel 1 is nan"),
    ("infinite sample", (with_sample(-math.inf, 7, 0), RATE), {}, ValueError, "audio: sample 7 of channel 0 is -inf"),
    ("zero rate", (STEREO, 0), {}, ValueError, "sample_rate: 0 is not a rate above 0 Hz"),
    ("negative rate", (STEREO, -44100.0), {}, ValueError, "sample_rate: -44100.0 is not"),
    ("nan rate", (STEREO, math.nan), {}, ValueError, "sample_rate: nan is not"),
    ("rate as text", (STEREO, "48k"), {}, TypeError, "sample_rate: expected a number, got str"),
]


@pytest.mark.parametrize("description, arguments, settings, exception, message", RENDER_CASES,
                         ids=[c[0] for c in RENDER_CASES])
def test_render_refuses_bad_input(description, arguments, settings, exception, message):
    with pytest.raises(exception, match=re.compile(message)):
        farsound.render(*arguments, **settings)


def test_a_preset_is_found_whatever_its_case_and_yields_to_a_given_temperature():
    audio = np.ones((480, 1), np.float32)
    london = farsound.render(audio, RATE, preset="London (Spring)")
    assert np.array_equal(farsound.render(audio, RATE, preset="LONDON (spring)"), london)
    assert np.array_equal(farsound.render(audio, RATE, preset="London (Spring)", temperature="40F"),
                          farsound.render(audio, RATE, humidity=74, temperature="40F"))  # London's 74 %
    assert not np.array_equal(london, farsound.render(audio, RATE, humidity=74, temperature="40F"))


def test_a_setting_number_stands_for_metres_where_the_parameter_is_a_distance():
    audio = np.ones((480, 1), np.float32)
    assert np.array_equal(farsound.render(audio, RATE, distance=1500, altitude=1600, source_height=2, listener_height=1.2),
                          farsound.render(audio, RATE, distance="1.5km", altitude="1.6km", source_height="2m",
                                          listener_height="1.2m"))


def test_numpy_scalars_and_numbers_stand_for_their_values():
    audio = np.ones((4800, 1), np.float32)
    expected = farsound.render(audio, RATE, pass_by=("25m/s", "15m", "0.05s"), gain="-3")
    assert np.array_equal(farsound.render(audio, np.int64(RATE), pass_by=(25, np.float32(15), np.float64(0.05)),
                                          gain=np.int16(-3)), expected)
    engine = farsound.Engine(np.float64(RATE), np.int64(1), np.int32(4800))
    assert engine.channels == 1 and engine.max_block == 4800


ENGINE_CASES = [
    ("three channels", (RATE, 3, 512), ValueError, "channels: 3 is not 1 or 2"),
    ("channels as float", (RATE, 2.0, 512), ValueError, "channels: 2.0 is not 1 or 2"),
    ("zero block", (RATE, 2, 0), ValueError, "max_block: 0 is not a whole number"),
    ("zero rate", (0, 2, 512), ValueError, "sample_rate: 0 is not"),
    ("huge rate", (10**400, 2, 512), ValueError, "sample_rate: 1000"),
    ("huge block", (RATE, 2, 10**30), ValueError, "max_block: 1000000000000000000000000000000 is not"),
    ("channels as bool", (RATE, True, 512), ValueError, "channels: True is not 1 or 2"),
]


@pytest.mark.parametrize("description, arguments, exception, message", ENGINE_CASES, ids=[c[0] for c in ENGINE_CASES])
def test_engine_refuses_bad_construction(description, arguments, exception, message):
    with pytest.raises(exception, match=re.compile(message)):
        farsound.Engine(*arguments)


def test_engine_refuses_bad_blocks_and_settings_and_keeps_working():
    engine = farsound.Engine(RATE, 2, 256)
    with pytest.raises(ValueError, match="block: 257 frames, more than max_block \\(256\\)"):
        engine.process(np.zeros((257, 2), np.float32))
    with pytest.raises(ValueError, match="block: 1 channels, but the engine was made for 2"):
        engine.process(np.zeros(256, np.float32))
    with pytest.raises(ValueError, match="block: sample 3 of channel 0 is nan"):
        engine.process(with_sample(math.nan, 3, 0)[:256])
    with pytest.raises(TypeError, match="unexpected keyword argument 'path'"):
        engine.set(path=["1km"])
    with pytest.raises(ValueError, match="distance: unknown distance unit 'parsecs'"):
        engine.set(distance="1parsecs", gain="-6")
    # A refused set() changes nothing: the gain stays at its default.
    block = np.full((256, 2), 0.5, np.float32)
    assert np.array_equal(engine.process(block), farsound.Engine(RATE, 2, 256).process(block))
