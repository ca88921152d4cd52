// The main window's start (menus, splash, editor link, settings, start project) and shutdown
// (save question, settings, working audio file), and its recent-project list.
#include <QWidget>
#include <cerrno>
#include <filesystem>

#include "desk/core/about/frm_about.h"
#include "desk/core/global.h"
#include "desk/core/main_window/frm_main.h"
#include "desk/core/project/project_file.h"
#include "desk/core/recognize.h"
#include "desk/core/shared/message.h"
#include "desk/core/shared/text_pieces.h"
#include "desk/core/shared/tools.h"
#include "desk/core/startup/start_up.h"
#include "desk/core/startup/version.h"
#include "platform/settings_store/settings_store.h"

namespace velt::desk {

namespace {

// The section that holds the recent projects under keys File-1 to File-6; Form_Unload saves menu
// item i to File-i, and UpdateMenu always keeps the newest at item 1, so File-1 is the newest.
const char* const kRecent = "Recent File List";

// "&" + i + " " + path, the caption of recent item i.
std::string recentCaption(int i, const std::string& path) {
    // The prefix is three characters only while i is a single digit, and RecentPath cuts exactly
    // three; the menu uses items 1 to 6 only.
    std::string caption = "&";
    caption += std::to_string(i);
    caption += ' ';
    caption += path;
    return caption;
}

std::string recentKey(int i) {
    return "File-" + std::to_string(i);
}

// An absent key yields the fallback as text, which goes through Val like a stored value; Duration
// with no key, for example, reads "750".
int32_t number(const platform::SettingsStore& store, const char* section, const char* key,
               int32_t fallback) {
    return static_cast<int32_t>(Val(store.getSetting(section, key, std::to_string(fallback))));
}

// The settings file refused the values saved at exit: said once, naming the file and the
// reason; a batch run writes it to its log and shows no box.
void reportSettingsRefused(const std::string& file, int error) {
    const std::string text = SaveRefusedText("Unable to save the settings file", file, error);
    if (G().BatchMode) {
        AppendBatchLog(ui::oneLine(text));
        return;
    }
    ShowMessage(text, ui::Exclamation, G().AppTitle);
}

}  // namespace

void frmMain::Form_Load() {
    Global& g = G();
    wireHooks();

    // Menu pictures: File New, Open, Save; Edit Project; Tools Convert, SyncPlay, Options;
    // Help Topics.
    ui::MenuItem* pictured[] = {&mnuNew,       &mnuOpen,   &mnuSave,      &mnuProject,
                                &mnuRecognize, &mnuPlayer, &mnuCustomize, &mnuTopics};
    // The picture list is 1-based, so the array's entry i takes image i + 1, and the array's order
    // decides which picture each menu item gets.
    for (int i = 0; i < 8; ++i) pictured[i]->setPicture(picMenu.ListImages(i + 1).picture);

    // SplashMode is true only around the about form's Show, which marks that one showing as the
    // splash.
    g.SplashMode = true;
    auto& splash = ui::forms::get<frmAbout>();
    splash.Show(ui::Modeless, this);
    g.SplashMode = false;
    Show();
    if (splash.window() != nullptr) splash.window()->raise();  // above the starting window
    // Lets the splash and the window paint before the linking and settings steps below run.
    ui::DoEvents();

    ASLinkAndInstall();

    platform::SettingsStore store(g.AppTitle);
    // On a first start the sample project is stored as File-1, so the list is never empty then.
    if (store.getSetting(kRecent, recentKey(1)).empty())
        store.saveSetting(kRecent, recentKey(1), g.UserFolder + "Samples/Pathetique Sonata.vpr");
    // The loop runs from 6 down to 1, and UpdateMenu puts each path at item 1 and moves the others
    // down, so the stored order comes back. With File-1 = A and File-2 = B, B first takes item 1,
    // then A takes it and B moves to 2. ProjectFile only carries each path into UpdateMenu here
    // and is cleared below.
    RecentCount = 0;
    for (int i = 6; i >= 1; --i) {
        std::string path = store.getSetting(kRecent, recentKey(i));
        if (!path.empty()) {
            g.ProjectFile = path;
            UpdateMenu();
        }
    }

    g.UserLevel = number(store, "Custom", "UserLevel", 1);
    g.PlayEdit = number(store, "Custom", "PlayEdit", 1);
    g.Transcribe = number(store, "Custom", "Transcribe", 1);
    g.AutoPlay = number(store, "Custom", "AutoPlay", 0);
    g.Duration = number(store, "Custom", "Duration", 750);
    g.Velocity = number(store, "Custom", "Velocity", 127);
    g.Volume = number(store, "Custom", "Volume", 63);
    g.MidiDevice = number(store, "Custom", "MidiDevice", 0);
    g.NoteValue = number(store, "Custom", "NoteValue", 0);

    g.ProjectFolder = store.getSetting("Path", "Project", g.UserFolder + "Samples/");
    g.MidiFolder = store.getSetting("Path", "Midi", g.MusicFolder);
    // A missing Version key reads 0, so it also counts as the older naming. Form_Unload always
    // writes Version and the new names, so the next start reads the new ones.
    bool oldNames = number(store, "Version", "Major", 0) < 7;
    g.AudioEditor = store.getSetting("Custom", oldNames ? "WaveEditor" : "AudioEditor", "");
    g.AudioDevice = number(store, "Custom", oldNames ? "WaveDevice" : "AudioDevice", 0);
    g.AudioFolder = store.getSetting("Path", oldNames ? "Wave" : "Audio", g.MusicFolder);

    g.MidiEditor = store.getSetting("Custom", "MidiEditor", "");
    g.CDPlayer = store.getSetting("Custom", "CDPlayer", "");
    g.Mixer = store.getSetting("Custom", "Mixer", "");
    SetDefaultToolPaths();

    g.WizardRunning = false;
    // Clears the path borrowed for UpdateMenu, so no project is named before OpenProfile.
    g.ProjectFile.clear();

    if (!g.CmdLineProject.empty()) {
        OpenProfile(g.CmdLineProject);
        Toolbar.Buttons(5).setEnabled(true);
        mnuProject.setEnabled(true);
        mnuProject_Click();
    } else {
        // A project named on the command line is the user's choice; only a start without one
        // goes on to the help contents and the wizard.
        OpenProfile("");
        mnuTopics_Click();
        mnuNew_Click();
    }
}

void frmMain::Form_Unload(int& Cancel) {
    bool cancel = false;
    // CheckChanges can set cancel, for example at the save question. A cancel stops the unload
    // before anything is saved.
    CheckChanges(cancel);
    if (cancel) {
        Cancel = 1;
        return;
    }
    Global& g = G();
    platform::SettingsStore store(g.AppTitle);
    int refused = 0;  // the errno value of the first value the settings file refused
    auto save = [&](const std::string& section, const std::string& key, const std::string& value) {
        // A failed save does not stop the others. Only the first failure is kept, and a failure
        // that reports errno 0 is recorded as EIO so that it is still reported.
        if (int error = 0; !store.saveSetting(section, key, value, error) && refused == 0)
            refused = error != 0 ? error : EIO;
    };
    // Keys beyond RecentCount are not written and keep what the settings file already holds.
    for (int i = 1; i <= 6 && i <= RecentCount; ++i) save(kRecent, recentKey(i), RecentPath(i));

    const std::pair<const char*, const std::string*> texts[] = {{"CDPlayer", &g.CDPlayer},
                                                                {"Mixer", &g.Mixer},
                                                                {"AudioEditor", &g.AudioEditor},
                                                                {"MidiEditor", &g.MidiEditor}};
    for (const auto& [key, value] : texts) save("Custom", key, *value);
    const std::pair<const char*, int32_t> numbers[] = {
        {"UserLevel", g.UserLevel}, {"PlayEdit", g.PlayEdit},       {"Transcribe", g.Transcribe},
        {"AutoPlay", g.AutoPlay},   {"Duration", g.Duration},       {"Velocity", g.Velocity},
        {"Volume", g.Volume},       {"AudioDevice", g.AudioDevice}, {"MidiDevice", g.MidiDevice},
        {"NoteValue", g.NoteValue}};
    for (const auto& [key, value] : numbers) save("Custom", key, std::to_string(value));

    save("Path", "Project", g.ProjectFolder);
    save("Path", "Audio", g.AudioFolder);
    save("Path", "Midi", g.MidiFolder);
    save("Path", "Ensemble", g.EnsembleFolder);
    save("Path", "Drum Kit", g.DrumKitFolder);

    save("Version", "Major", std::to_string(AppMajor));
    save("Version", "Minor", std::to_string(AppMinor));
    save("Version", "Revision", std::to_string(AppRevision));
    // Reported once, after every value has had its try.
    if (refused != 0) reportSettingsRefused(store.file().string(), refused);

    std::error_code ec;
    // The error_code form reports a missing or locked working file in ec instead of throwing; the
    // result is ignored.
    std::filesystem::remove(g.TempFolder + "/~temp.wav", ec);

    // The window's hooks are reset before EndProgram.
    MainWindow() = MainWindowHooks{};
    EndProgram();
}

// An item with three characters or fewer in its caption, such as an unused one, gives an empty
// path.
std::string frmMain::RecentPath(int Index) {
    const std::string& caption = mnuFileArray(Index).Caption();
    return caption.size() > 3 ? caption.substr(3) : std::string();
}

// Moves ProjectFile to item 1. A listed path at item p moves items 1 to p-1 down by one. An
// unlisted path grows the list up to six items; at six, it drops item 6. With A, B, C listed and C
// opened, the list becomes C, A, B. An empty ProjectFile changes nothing.
void frmMain::UpdateMenu() {
    const std::string& project = G().ProjectFile;
    if (project.empty()) return;
    mnuFileArray(0).setVisible(true);
    int p = 0;
    for (int i = 1; i <= RecentCount; ++i) {
        if (RecentPath(i) == project) {
            p = i;
            break;
        }
    }
    if (p == 0) {
        if (RecentCount < 6) {
            ++RecentCount;
            mnuFileArray(RecentCount).setVisible(true);
        }
        p = RecentCount;
    }
    // Runs downward, so each item copies its upper neighbour's path before that neighbour is
    // overwritten.
    for (int i = p; i >= 2; --i) mnuFileArray(i).setCaption(recentCaption(i, RecentPath(i - 1)));
    mnuFileArray(1).setCaption(recentCaption(1, project));
}

}  // namespace velt::desk
