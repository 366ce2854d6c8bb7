// SPDX-License-Identifier: GPL-3.0-or-later
#include "art.h"
#include "wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace artgen {
namespace {

constexpr double pi = std::numbers::pi;

std::vector<double> silence(double seconds) {
    return std::vector<double>(static_cast<size_t>(std::lround(seconds * sampleRate)), 0.0);
}

// White noise in -1..1 from a generator whose output the standard fixes, so the sounds are the
// same on every build (the standard distributions are not).
class Noise {
public:
    explicit Noise(std::uint32_t seed) : engine_(seed) {}
    double next() { return static_cast<double>(engine_()) / 2147483648.0 - 1.0; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() + 1) / 2; }

private:
    std::mt19937 engine_;
};

// A second-order filter after the well-known audio cookbook formulas.
class Biquad {
public:
    static Biquad bandPass(double frequency, double q) {
        const double w = 2 * pi * frequency / sampleRate;
        const double alpha = std::sin(w) / (2 * q);
        return Biquad(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
    }
    static Biquad highPass(double frequency, double q) {
        const double w = 2 * pi * frequency / sampleRate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad lowPass(double frequency, double q) {
        const double w = 2 * pi * frequency / sampleRate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    double operator()(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
        : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Adds a burst of filtered noise at `start` seconds: a quick rise, then an exponential decay.
void addNoiseBurst(std::vector<double>& out, Noise& noise, Biquad filter, double start,
                   double amplitude, double attack, double decay) {
    const auto first = static_cast<size_t>(start * sampleRate);
    const auto length = static_cast<size_t>((attack + 8 * decay) * sampleRate);
    for (size_t i = 0; i < length && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double envelope = t < attack ? t / attack : std::exp(-(t - attack) / decay);
        out[first + i] += amplitude * envelope * filter(noise.next());
    }
}

// Adds a damped sine: the ring of a hard body struck once.
void addKnock(std::vector<double>& out, double start, double frequency, double amplitude,
              double decay) {
    const auto first = static_cast<size_t>(start * sampleRate);
    const auto length = static_cast<size_t>(8 * decay * sampleRate);
    for (size_t i = 0; i < length && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double rise = std::min(1.0, t / 0.0008);
        out[first + i] +=
            amplitude * rise * std::exp(-t / decay) * std::sin(2 * pi * frequency * t);
    }
}

void normalise(std::vector<double>& samples, double peak) {
    double max = 0;
    for (double s : samples)
        max = std::max(max, std::abs(s));
    if (max > 0)
        for (double& s : samples)
            s *= peak / max;
}

// Brings the last `seconds` down to silence, so the sound ends without a click.
void fadeOut(std::vector<double>& samples, double seconds) {
    const auto n = std::min(samples.size(), static_cast<size_t>(seconds * sampleRate));
    for (size_t i = 0; i < n; ++i)
        samples[samples.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
}

} // namespace

std::vector<double> diceRattle() {
    std::vector<double> out = silence(0.56);
    Noise noise(1064);
    // Two dice landing: a few low knocks on the table, quicker and softer as they settle, and the
    // lighter click of a die against the other one in between.
    struct Hit {
        double time, amplitude, pitch;
    };
    const Hit hits[] = {{0.005, 1.0, 190},  {0.075, 0.8, 230},  {0.13, 0.55, 205},
                        {0.205, 0.7, 175},  {0.255, 0.42, 240}, {0.30, 0.35, 200},
                        {0.345, 0.28, 185}, {0.38, 0.2, 215},   {0.405, 0.13, 195}};
    for (const Hit& h : hits) {
        addKnock(out, h.time, h.pitch, 0.55 * h.amplitude, 0.012);
        addKnock(out, h.time, h.pitch * 2.7, 0.2 * h.amplitude, 0.006);
        addNoiseBurst(out, noise, Biquad::bandPass(1800, 0.9), h.time, 0.9 * h.amplitude, 0.0005,
                      0.004);
    }
    for (double t : {0.045, 0.165, 0.285})
        addNoiseBurst(out, noise, Biquad::bandPass(3800, 2.0), t, 0.35, 0.0003, 0.002);
    normalise(out, 0.85);
    fadeOut(out, 0.05);
    return out;
}

std::vector<double> sessionChime() {
    std::vector<double> out = silence(2.43);
    // A rising major arpeggio of bell tones that rings out together: the table is open.
    const double notes[] = {523.25, 659.26, 783.99, 1046.50};
    // Partials of a small bell: the fundamental, its octave, a slightly sharp twelfth and a high
    // inharmonic shimmer, each dying away faster than the one below.
    struct Partial {
        double ratio, amplitude, decay;
    };
    const Partial partials[] = {
        {1.0, 1.0, 0.9}, {2.0, 0.45, 0.5}, {3.01, 0.2, 0.3}, {4.23, 0.12, 0.15}, {0.5, 0.15, 1.1}};
    for (int n = 0; n < 4; ++n) {
        const double start = 0.02 + 0.17 * n;
        const double loud = n == 3 ? 1.0 : 0.8;
        const auto first = static_cast<size_t>(start * sampleRate);
        for (size_t i = first; i < out.size(); ++i) {
            const double t = static_cast<double>(i - first) / sampleRate;
            const double attack = std::min(1.0, t / 0.004);
            double v = 0;
            for (const Partial& p : partials)
                v += p.amplitude * std::exp(-t / p.decay) *
                     std::sin(2 * pi * notes[n] * p.ratio * t);
            out[i] += loud * attack * v;
        }
    }
    normalise(out, 0.7);
    fadeOut(out, 0.3);
    return out;
}

std::vector<double> cardSnap() {
    std::vector<double> out = silence(0.48);
    Noise noise(1066);
    // The card swishes as it turns, snaps flat on the table and settles with a soft tap.
    const auto swishEnd = static_cast<size_t>(0.12 * sampleRate);
    Biquad swish = Biquad::bandPass(4000, 0.7);
    for (size_t i = 0; i < swishEnd; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(swishEnd);
        out[i] += 0.12 * t * t * swish(noise.next());
    }
    addNoiseBurst(out, noise, Biquad::highPass(1500, 0.7), 0.12, 1.0, 0.0006, 0.005);
    addNoiseBurst(out, noise, Biquad::bandPass(2800, 1.2), 0.121, 0.6, 0.0004, 0.003);
    addKnock(out, 0.12, 140, 0.35, 0.014);
    addNoiseBurst(out, noise, Biquad::bandPass(2000, 1.0), 0.175, 0.18, 0.0005, 0.004);
    normalise(out, 0.85);
    fadeOut(out, 0.05);
    return out;
}

std::vector<double> deckRiffle() {
    std::vector<double> out = silence(2.50);
    Noise noise(1067);
    // The two halves of the deck are bent and let go: cards fall in a regular fast run of ticks
    // that quickens towards the middle, over a paper rustle, then the deck is squared with a
    // tap.
    double t = 0.06;
    int k = 0;
    while (t < 2.2) {
        const double phase = (t - 0.06) / 2.14;
        const double interval = 0.034 - 0.012 * std::sin(pi * phase);
        const double swell = 0.55 + 0.45 * std::sin(pi * std::min(1.0, phase * 1.2));
        const double amplitude = swell * noise.uniform(0.75, 1.0);
        const double centre = k % 2 == 0 ? 2600 : 3400; // the two halves sound a little apart
        addNoiseBurst(out, noise, Biquad::bandPass(centre, 1.1), t, amplitude, 0.0006, 0.0035);
        t += interval * noise.uniform(0.9, 1.1);
        ++k;
    }
    Biquad rustle = Biquad::bandPass(1800, 0.5);
    const auto end = static_cast<size_t>(2.2 * sampleRate);
    for (size_t i = 0; i < end; ++i) {
        const double s = static_cast<double>(i) / sampleRate;
        const double envelope = std::min(1.0, s / 0.1) * std::min(1.0, (2.2 - s) / 0.15);
        out[i] += 0.06 * envelope * rustle(noise.next());
    }
    addKnock(out, 2.28, 120, 0.5, 0.02);
    addNoiseBurst(out, noise, Biquad::bandPass(1200, 0.8), 2.28, 0.7, 0.001, 0.008);
    normalise(out, 0.8);
    fadeOut(out, 0.08);
    return out;
}

std::vector<double> handBell() {
    std::vector<double> out = silence(1.80);
    // A hand bell struck once: the partials of a small church bell over an 880 Hz strike note
    // (hum, prime, minor third, fifth, octave and above), the higher ones dying away first, with
    // a slow beat between two close partials as a real casting has.
    struct Partial {
        double ratio, amplitude, decay;
    };
    const Partial partials[] = {{0.5, 0.35, 1.2},  {1.0, 1.0, 0.8},   {1.003, 0.3, 0.8},
                                {1.19, 0.45, 0.5}, {1.5, 0.25, 0.4},  {2.0, 0.4, 0.35},
                                {2.5, 0.15, 0.2},  {3.0, 0.12, 0.15}, {4.07, 0.08, 0.08}};
    constexpr double strike = 880;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double attack = std::min(1.0, t / 0.002);
        double v = 0;
        for (const Partial& p : partials)
            v += p.amplitude * std::exp(-t / p.decay) * std::sin(2 * pi * strike * p.ratio * t);
        out[i] = attack * v;
    }
    Noise noise(2201);
    addNoiseBurst(out, noise, Biquad::bandPass(5000, 1.5), 0.0, 0.25, 0.0003, 0.003);
    normalise(out, 0.8);
    fadeOut(out, 0.2);
    return out;
}

std::vector<double> doorKnock() {
    std::vector<double> out = silence(0.95);
    Noise noise(2202);
    // Three knuckle raps on a wooden door: the panel's low ring, its first overtone and the dry
    // click of the knuckle, the last rap a little softer.
    const double raps[] = {0.02, 0.24, 0.46};
    for (int n = 0; n < 3; ++n) {
        const double loud = n == 2 ? 0.8 : 1.0;
        addKnock(out, raps[n], 105, 0.9 * loud, 0.035);
        addKnock(out, raps[n], 247, 0.45 * loud, 0.018);
        addKnock(out, raps[n], 610, 0.2 * loud, 0.008);
        addNoiseBurst(out, noise, Biquad::lowPass(1400, 0.7), raps[n], 0.8 * loud, 0.0005, 0.006);
    }
    normalise(out, 0.85);
    fadeOut(out, 0.1);
    return out;
}

std::vector<double> applause() {
    std::vector<double> out = silence(3.00);
    Noise noise(2203);
    // A small crowd clapping: each clap a short burst of band-passed noise, every hand a little
    // different in pitch, at random moments that come thick in the middle and thin out at the
    // end.
    double t = 0.01;
    while (t < 2.8) {
        const double swell = std::min(1.0, t / 0.3) * std::min(1.0, (2.8 - t) / 0.9);
        const double centre = noise.uniform(900, 2600);
        addNoiseBurst(out, noise, Biquad::bandPass(centre, noise.uniform(0.8, 1.6)), t,
                      noise.uniform(0.4, 1.0) * (0.2 + 0.8 * swell), 0.0008,
                      noise.uniform(0.004, 0.009));
        t += noise.uniform(0.002, 0.045) / (0.25 + swell);
    }
    normalise(out, 0.75);
    fadeOut(out, 0.3);
    return out;
}

std::vector<double> fanfare() {
    std::vector<double> out = silence(2.10);
    // A short brass call: G4, C5, E5 and a held G5, each note with the bright harmonics of a
    // horn that swell in on the attack, and a little vibrato on the last.
    struct Note {
        double start, length, frequency;
    };
    const Note notes[] = {
        {0.02, 0.20, 392.00}, {0.24, 0.20, 523.25}, {0.48, 0.20, 659.26}, {0.72, 1.25, 783.99}};
    for (const Note& note : notes) {
        const auto first = static_cast<size_t>(note.start * sampleRate);
        const auto length = static_cast<size_t>(note.length * sampleRate);
        double phase = 0;
        for (size_t i = 0; i < length && first + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            const double left = note.length - t;
            const double envelope =
                std::min(1.0, t / 0.03) * std::min(1.0, left / 0.06) * (1 - 0.25 * t / note.length);
            const double vibrato =
                note.length > 1 ? 1 + 0.006 * std::sin(2 * pi * 5.5 * t) * std::min(1.0, t / 0.4)
                                : 1.0;
            phase += 2 * pi * note.frequency * vibrato / sampleRate;
            // The harmonics come in a few milliseconds after the fundamental, as a horn's do.
            const double bright = std::min(1.0, t / 0.05);
            double v = 0;
            for (int h = 1; h <= 8; ++h)
                v += (h == 1 ? 1.0 : bright * 0.7 / h) * std::sin(h * phase);
            out[first + i] += envelope * v;
        }
    }
    normalise(out, 0.8);
    fadeOut(out, 0.05);
    return out;
}

} // namespace artgen
