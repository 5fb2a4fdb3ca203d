/*
 * Turns a drive's info codes into the colours of its two lights by a table of rules. Notify copies
 * a colour for each rule that has the code, and a code without a rule changes nothing.
 */
#pragma once

#include <array>
#include <glm/vec3.hpp>

#include "zelk/flat.h"
#include "zelk/host.hpp"

namespace zelk {

/// The colours of the two lights on the model drive.
class DriveLights {
public:
    /// Takes one of a drive's info codes.
    void Notify(int code, bool on) {
        for (const Rule& rule : kRules) {
            if (rule.code == code) colours_[rule.light] = on ? rule.on : rule.off;
        }
    }

    const glm::vec3& colour(int light) const { return colours_[light]; }

    bool operator==(const DriveLights&) const = default;

private:
    struct Rule {
        int code;
        int light;
        glm::vec3 on;
        glm::vec3 off;
    };

    static constexpr glm::vec3 kDarkGreen{0, 0.3f, 0};
    static constexpr glm::vec3 kLightGreen{0.2f, 1, 0.2f};
    static constexpr glm::vec3 kDarkRed{0.3f, 0, 0};
    static constexpr glm::vec3 kLightRed{1, 0.2f, 0.2f};
    static constexpr glm::vec3 kLightOrange{0.9f, 0.6f, 0};

    // Two codes share light 1, and the last report wins: power on makes it light red, motor on
    // orange, motor off light red again and power off dark red.
    static constexpr Rule kRules[] = {
        {ZELK_INFO_LED, 0, kLightGreen, kDarkGreen},
        {ZELK_INFO_MOTOR, 1, kLightOrange, kLightRed},
        {ZelkRuntime::RenderWindow3D::kDrivePower, 1, kLightRed, kDarkRed},
    };

    std::array<glm::vec3, 2> colours_{kDarkGreen, kDarkRed};
};

}  // namespace zelk
