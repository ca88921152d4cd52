/*
 * SettingsStore keeps text by section and key in one INI file, whose path is set at construction
 * as base folder / application title / "settings.ini". Reads go straight to the profile reader
 * with that path. Saving first creates the folders on the way, then hands the value to the profile
 * writer after protect() has wrapped it in quotes where the reader would otherwise strip blanks or
 * quotes.
 */
#include "platform/settings_store/settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/profile/profile.h"

namespace velt::platform {

namespace {

// The first non-empty HOME wins. Otherwise the password entry of the real user id supplies the
// home folder, and "/tmp" is the last resort, so a path is returned in every case.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/tmp";
}

// The profile reader trims blanks and one pair of enclosing quotes; a value that would lose
// either is stored inside double quotes so that it reads back unchanged.
std::string protect(const std::string& value) {
    // An empty value has no edge to trim or quotes to strip, so it goes through unchanged.
    if (value.empty()) return value;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                  value.back() == value.front();
    // For example, "  a" is stored as "\"  a\"" and "'x'" as "\"'x'\"". The reader removes only
    // the outer added pair, giving back "  a" and "'x'".
    if (blank(value.front()) || blank(value.back()) || quoted) return "\"" + value + "\"";
    return value;
}

}  // namespace

std::filesystem::path SettingsStore::userConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative value.
    if (config != nullptr && config[0] == '/') return config;
    return std::filesystem::path(homeFolder()) / ".config";
}

SettingsStore::SettingsStore(const std::string& applicationTitle)
    : SettingsStore(applicationTitle, userConfigFolder()) {}

SettingsStore::SettingsStore(const std::string& applicationTitle,
                             const std::filesystem::path& baseFolder)
    : file_(baseFolder / applicationTitle / "settings.ini") {}

std::string SettingsStore::getSetting(const std::string& section, const std::string& key,
                                      const std::string& defaultValue) const {
    return profile::readString(section, key, defaultValue, file_);
}

bool SettingsStore::saveSetting(const std::string& section, const std::string& key,
                                const std::string& value, int& error) {
    std::error_code ec;
    // A failure here is reported in error as the error code's number, before any write is tried.
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) {
        error = ec.value();
        return false;
    }
    // The profile writer sets error itself when it refuses or fails.
    return profile::writeString(section, key, protect(value), file_, error);
}

bool SettingsStore::saveSetting(const std::string& section, const std::string& key,
                                const std::string& value) {
    // This overload serves callers that want only success or failure; the reason is dropped.
    int error = 0;
    return saveSetting(section, key, value, error);
}

}  // namespace velt::platform
