"""Engine: a stream block by block, the same as render() for the same blocks; engines in threads."""

import threading

import numpy as np
import pytest

import farsound
from conftest import noise_and_tone

RATE = 48000


def stream(engine, audio, block):
    return np.concatenate([engine.process(audio[i:i + block]) for i in range(0, len(audio), block)])


@pytest.mark.parametrize("settings", [dict(distance="2km"), dict(distance="300m", design="precise", preset="London (Spring)")])
def test_engine_in_blocks_of_the_renderer_gives_what_render_gives(settings):
    audio = noise_and_tone(48000, 2)
    engine = farsound.Engine(RATE, 2, 512)
    engine.set(**settings)
    assert np.array_equal(stream(engine, audio, 512), farsound.render(audio, RATE, **settings))


def test_engine_keeps_a_mono_block_one_dimensional_and_its_dtype():
    engine = farsound.Engine(RATE, 1, 128)
    out = engine.process(np.zeros(128, np.float64))
    assert out.shape == (128,) and out.dtype == np.float64
    out = engine.process(np.zeros((128, 1), np.float32))
    assert out.shape == (128, 1) and out.dtype == np.float32


def test_engine_settings_accumulate_and_the_distance_glides_to_a_new_value():
    engine = farsound.Engine(RATE, 1, 4800)
    engine.set(distance="10m", gain="-6")
    tone = np.sin(2 * np.pi * 1000.0 * np.arange(4800) / RATE).astype(np.float32)
    near = engine.process(tone)
    engine.set(distance="3km")  # the gain stays at -6 dB
    engine.process(tone)
    far = engine.process(tone)
    # 1 kHz loses several dB over 3 km of air (ISO 9613-1: about 5 dB/km at 20 C, 70 %).
    level = lambda x: 20 * np.log10(np.sqrt(np.mean(x[2400:] ** 2)))
    assert level(near) == pytest.approx(20 * np.log10(np.sqrt(0.5)) - 6.0, abs=0.5)
    assert level(far) < level(near) - 5.0


def test_tail_seconds_is_the_travel_time_over_the_distance():
    engine = farsound.Engine(RATE, 2, 512)
    assert engine.tail_seconds == 0.0
    engine.set(distance="686m", temperature="20C", travel="doppler")
    assert engine.tail_seconds == pytest.approx(686.0 / (331.3 * np.sqrt(1 + 20 / 273.15)), rel=0.01)


def test_travel_switched_on_between_blocks_delays_the_sound_by_its_travel_time():
    engine = farsound.Engine(RATE, 1, 4800)
    engine.set(distance="343m", temperature="20C")
    engine.process(np.zeros(4800, np.float32))
    engine.set(travel="delay")
    click = np.zeros(4800, np.float32)
    click[100] = 1.0
    out = np.concatenate([engine.process(click if i == 1 else np.zeros(4800, np.float32)) for i in range(14)])
    expected = 4800 + 100 + 343.0 / (331.3 * np.sqrt(1 + 20 / 273.15)) * RATE
    assert abs(np.argmax(np.abs(out)) - expected) < 0.005 * expected


def test_two_engines_in_two_threads_give_what_they_give_one_after_the_other():
    audio = noise_and_tone(96000, 2)
    settings = [dict(distance="1km", travel="doppler"), dict(distance="50m", design="precise")]

    def run(setting):
        engine = farsound.Engine(RATE, 2, 1024)
        engine.set(**setting)
        return stream(engine, audio, 1024)

    sequential = [run(s) for s in settings]
    parallel = [None, None]

    def worker(i):
        parallel[i] = run(settings[i])

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for got, expected in zip(parallel, sequential):
        assert np.array_equal(got, expected)


def test_renders_in_threads_give_what_they_give_alone():
    audio = noise_and_tone(48000, 1)
    cases = [dict(pass_by=("90km/h", "15m"), travel="doppler"), dict(path=["0s:20m", "1s:600m"], design="precise")]
    alone = [farsound.render(audio, RATE, **c) for c in cases]
    together = [None, None]
    threads = [threading.Thread(target=lambda i=i: together.__setitem__(i, farsound.render(audio, RATE, **cases[i])))
               for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for got, expected in zip(together, alone):
        assert np.array_equal(got, expected)


def test_python_runs_on_while_a_render_processes():
    # With the GIL held through the render, this thread would not run until it ended.
    audio = noise_and_tone(48000 * 4, 2)
    done = threading.Event()
    thread = threading.Thread(target=lambda: (farsound.render(audio, RATE, distance="1km", design="precise"), done.set()))
    counted = 0
    thread.start()
    while not done.is_set() and thread.is_alive():
        counted += 1
    thread.join()
    assert counted > 1000
