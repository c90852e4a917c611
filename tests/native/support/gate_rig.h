// A small host for the gate tests: creates the effect through its entry point,
// sets the rate and control values, resumes it and runs stereo signals
// through processReplacing or process in blocks, as a host does.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "plugin/entry.h"
#include "plugin/gate_effect.h"

namespace gate_test {

// Every opcode except the version query is answered with 0, so the effect runs against a host that
// offers nothing else.
inline intptr_t VSTCALL rigHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct Stereo {
    std::vector<float> l, r;
    Stereo() = default;
    explicit Stereo(size_t n, float vl = 0.0f, float vr = 0.0f) : l(n, vl), r(n, vr) {}
    size_t size() const { return l.size(); }
    void append(const Stereo& o) {
        l.insert(l.end(), o.l.begin(), o.l.end());
        r.insert(r.end(), o.r.begin(), o.r.end());
    }
};

struct Rig {
    AEffect* e = nullptr;

    // Leaves the effect suspended: no effMainsChanged is sent here, so a test can set its controls
    // first and call resume() before the first run.
    explicit Rig(float rate = 44100.0f) {
        e = VSTPluginMain(rigHost);
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(effSetBlockSize, 0, 512);
    }
    ~Rig() {
        if (e) dispatch(effClose);
    }
    // The destructor closes the effect, so a copied rig would close the same one twice.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    intptr_t dispatch(int32_t op, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return e->dispatcher(e, op, index, value, ptr, opt);
    }
    // The object pointer is untyped and has to go back to AudioEffect first; only then can the
    // compiler adjust it to the derived class.
    GateEffect& fx() { return *static_cast<GateEffect*>(static_cast<AudioEffect*>(e->object)); }
    GateState& engine() { return fx().engine(); }
    Rig& set(int32_t index, int32_t control) {
        fx().setControl(index, control);
        return *this;
    }
    Rig& resume() {
        dispatch(effMainsChanged, 0, 1);
        return *this;
    }
    Rig& suspend() {
        dispatch(effMainsChanged, 0, 0);
        return *this;
    }

    // Runs the signal in blocks (block <= 0: one call) and returns the output.
    Stereo run(const Stereo& in, int32_t block = 256, bool replacing = true) {
        Stereo out(in.size());
        runInto(in, out, block, replacing);
        return out;
    }
    // Both channels of out must already hold at least in.size() samples. By VST 2 convention
    // process adds to what out holds, while processReplacing overwrites it; run() starts from
    // zeros, so either gives the plain output.
    void runInto(const Stereo& in, Stereo& out, int32_t block = 256, bool replacing = true) {
        const size_t n = in.size();
        if (block <= 0) block = (int32_t)(n > 0 ? n : 1);
        for (size_t pos = 0; pos < n; pos += (size_t)block) {
            // The last block takes the remainder: 600 samples in blocks of 256 run as 256, 256 and
            // 88.
            const int32_t count = (int32_t)(n - pos < (size_t)block ? n - pos : (size_t)block);
            float* ins[2] = {const_cast<float*>(in.l.data() + pos), const_cast<float*>(in.r.data() + pos)};
            float* outs[2] = {out.l.data() + pos, out.r.data() + pos};
            if (replacing)
                e->processReplacing(e, ins, outs, count);
            else
                e->process(e, ins, outs, count);
        }
    }
};

// A negative right means the same amplitude on both channels; 0 gives a silent right channel.
inline Stereo sine(size_t n, double freq, double rate, float amplitude, float right = -1.0f) {
    Stereo s(n);
    for (size_t i = 0; i < n; ++i) {
        const float v = (float)std::sin(6.283185307179586 * freq * (double)i / rate);
        s.l[i] = amplitude * v;
        s.r[i] = (right < 0.0f ? amplitude : right) * v;
    }
    return s;
}

// An end past the data is cut to its size, and an empty range gives 0. NaN samples are passed over
// by fmax, so this is no check for finite output.
inline float peakOf(const std::vector<float>& v, size_t from, size_t to) {
    float p = 0.0f;
    for (size_t i = from; i < to && i < v.size(); ++i) p = std::fmax(p, std::fabs(v[i]));
    return p;
}

inline double db(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace gate_test
