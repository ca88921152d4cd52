/*
 * Tests of SettingsStore: values written by one store are read back by a second store opened on
 * the same folder, the settings file's place follows XDG_CONFIG_HOME or HOME, and a save keeps the
 * file's mode, link, owner and read-only state. The last test runs the shared checks from
 * replaced_file_checks.h against the store's own save.
 */
#include "platform/settings_store/settings_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "replaced_file_checks.h"
#include "requirements.h"
#include "test_support.h"

namespace velt::platform {
namespace {

TEST(SettingsStore, RoundTripsKeysAndValuesExactly) {
    test::TempDir dir;
    SettingsStore store("Veltrane Test", dir.path());
    const std::pair<std::string, std::string> entries[] = {
        {"File-1", "/home/u/Music/Pathetique Sonata.vpr"},
        {"Drum Kit", "/home/u/kits/"},
        {"Padded", "  blanks around  "},
        {"Quotes", "\"quoted\""},
        {"Empty", ""},
    };
    // The values include blanks at both ends, quotes and an empty value, and each must come back
    // unchanged from a store that only reads the file.
    for (const auto& [key, value] : entries) ASSERT_TRUE(store.saveSetting("Path", key, value));
    SettingsStore again("Veltrane Test", dir.path());
    for (const auto& [key, value] : entries) {
        SCOPED_TRACE(key);
        EXPECT_EQ(again.getSetting("Path", key, "dflt"), value);
    }
    // A missing key, and a key that exists only under another section, both give the default.
    EXPECT_EQ(again.getSetting("Path", "Missing", "dflt"), "dflt");
    EXPECT_EQ(again.getSetting("Recent File List", "File-1", "none"), "none");
    EXPECT_EQ(again.file(), dir.path() / "Veltrane Test" / "settings.ini");
    int error = 0;
    // A value with a line break is refused, and the overload that takes an error code reports
    // EINVAL.
    EXPECT_FALSE(store.saveSetting("Path", "Bad", "line\nbreak", error));
    EXPECT_EQ(error, EINVAL);
}

TEST(SettingsStore, LivesUnderTheUsersConfigFolder) {
    // Both variables are saved first so the environment can be put back for later tests.
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string savedConfig = oldConfig ? oldConfig : "";
    std::string savedHome = oldHome ? oldHome : "";

    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SettingsStore("App").file(), "/cfg/App/settings.ini");
    // A relative XDG_CONFIG_HOME is ignored, and the folder falls back to HOME/.config.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(SettingsStore("App").file(), "/home/someone/.config/App/settings.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::userConfigFolder(), "/home/someone/.config");

    if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

// The settings are saved by the step every program replaces a user's file with: read-only
// settings are left as they were (the save says it failed, and why), the mode stays, a link keeps
// pointing at the file it names, and the owner stays.
TEST(SettingsStore, SavingKeepsWhatProtectsTheFile) {
    test::TempDir dir;
    SettingsStore store("Veltrane Test", dir.path());
    // The folder must exist before the shared checks place an earlier file at store.file().
    std::filesystem::create_directories(store.file().parent_path());
    int saves = 0;
    // Each save writes a different value, counted by saves, so every round can see new content
    // replace the earlier one.
    const test::Save save = [&] {
        return store.saveSetting("Path", "Project", "/home/u/songs" + std::to_string(++saves));
    };
    test::expectModeKeptAndLinkFollowed(store.file(), save);
    test::expectReadOnlyRefused(
        store.file().lexically_relative(dir.path()), [&](const std::filesystem::path& target) {
            SettingsStore there("Veltrane Test", target.parent_path().parent_path());
            int error = 0;
            const bool saved = there.saveSetting("Path", "Project", "/home/u/refused", error);
            EXPECT_EQ(error, EACCES);
            return saved;
        });
    // Giving a file to another owner takes root, so the owner check is skipped otherwise.
    if (!test::mayGiveFilesAway()) VELT_SKIP_BECAUSE("the owner is checked as root only");
    test::expectOwnerKept(store.file(), save);
}

}  // namespace
}  // namespace velt::platform
