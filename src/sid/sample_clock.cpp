/*
 * Counts cycle by cycle, so an inexact sum rounds at each.
 */
#include "sid/sample_clock.hpp"

namespace zelk {

double SampleClock::countOneByOne(uint32_t cycles) const {
    double sum = count_;
    for (; cycles != 0; --cycles) sum += 1;
    return sum;
}

}  // namespace zelk
