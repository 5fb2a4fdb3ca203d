#pragma once

#include <algorithm>
#include <cmath>

#include "sid/sid_registers.hpp"

namespace zelk {

/// A resonant stage of the SID's filter: two integrators with feedback, stepped once a sample. The three kinds differ
/// in where they take their output.
class SIDFilter {
public:
    struct Coefficients {
        static constexpr double kHighestCutoff = 0.99;

        double cutoff = kHighestCutoff;
        double feedback = 0;

        /// The samples depend on this value of pi, and on the single precision of the exponential.
        static Coefficients of(int cutoffRegister, int resonance, int sampleRate) {
            constexpr float kPi = 3.1425F;
            const auto hertz = static_cast<float>(sid::cutoffInHertz(cutoffRegister));
            const float pole = std::exp(hertz * (-2 * kPi) / static_cast<float>(sampleRate));
            const double f = std::min(1.0 - pole, kHighestCutoff);
            const double q = resonance / 18.0;
            return {f, q + q / (1 - f)};
        }
    };

    void setCoefficients(const Coefficients& coefficients) { coefficients_ = coefficients; }
    virtual double process(double in) = 0;

protected:
    ~SIDFilter() = default;

    void step(double in) {
        s0_ += coefficients_.cutoff * ((in - s0_) + coefficients_.feedback * (s0_ - s1_));
        s1_ += coefficients_.cutoff * (s0_ - s1_);
    }

    double s0_ = 0;
    double s1_ = 0;

private:
    Coefficients coefficients_;
};

class SIDFilterLP final : public SIDFilter {
public:
    double process(double in) override {
        step(in);
        return s1_;
    }
};

class SIDFilterBP final : public SIDFilter {
public:
    double process(double in) override {
        step(in);
        return s0_ - s1_;
    }
};

class SIDFilterHP final : public SIDFilter {
public:
    double process(double in) override {
        step(in);
        return in - s0_;
    }
};

}  // namespace zelk
