#include "platform/text/user_language.hpp"

#include <cstdlib>
#include <string_view>

namespace zelk::platform {

std::string userLanguage() {
    // The environment is read directly, since a library must not call setlocale for its host.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        const std::string_view locale = value;
        return std::string(locale.substr(0, locale.find_first_of("_-.@:")));
    }
    return {};
}

}  // namespace zelk::platform
