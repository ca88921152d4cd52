/*
 * Runs open and save file dialogs driven by the settings in `s_`: file name, initial folder,
 * filter, default extension, flags and title. In batch mode show() cancels at once, and a runtime
 * driver, when present, replaces the dialog. Otherwise a non-native QFileDialog runs in a loop.
 * Each chosen path passes through judge(), which makes it absolute, adds the default extension and
 * checks the flags. A refusal shows a box and reopens the dialog, as does a declined overwrite. On
 * success the filter index, the full path and the file title are written back to `s_`.
 */
#include "desk/ui/dialogs/common_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>
#include <cstdio>
#include <filesystem>

#include "desk/ui/dialogs/dialog_owner.h"
#include "desk/ui/dialogs/message_box.h"
#include "desk/ui/runtime.h"

namespace velt::ui {

namespace fs = std::filesystem;

std::string CommonDialog::effectiveDefaultExt() const {
    std::string ext = s_.defaultExt;
    // "*.txt", ".txt" and "txt" all give "txt"; anything still holding a wildcard or ';' gives "",
    // so no extension is added.
    if (ext.rfind("*.", 0) == 0) {
        ext = ext.substr(2);
    } else if (ext.rfind(".", 0) == 0) {
        ext = ext.substr(1);
    }
    if (ext.find_first_of("*?;") != std::string::npos) return "";
    return ext;
}

std::string CommonDialog::startFolder() const {
    fs::path name(s_.fileName);
    // Uses the folder part of FileName only when that folder exists; otherwise InitDir, which may
    // be empty.
    if (name.has_parent_path() && fs::is_directory(name.parent_path())) {
        return name.parent_path().string();
    }
    return s_.initDir;
}

CommonDialog::Verdict CommonDialog::judge(const std::string& chosen, bool save) const {
    Verdict v;
    fs::path path(chosen);
    if (chosen.empty()) return {Verdict::Refuse, chosen, "no file name"};
    if (path.is_relative()) {
        std::string folder = startFolder();
        // A relative name is resolved against startFolder(), or against the working directory when
        // that is empty.
        path = fs::path(folder.empty() ? fs::current_path().string() : folder) / path;
    }
    // With NoValidate the path is only made absolute: no extension is added and no check is made.
    if (s_.flags & NoValidate) return {Verdict::Accept, path.string(), ""};
    std::string ext = effectiveDefaultExt();
    // On save a missing extension is always added. On open it is added only when the name as typed
    // doesn't exist: "notes" stays "notes" if that file exists, else it becomes "notes.txt".
    if (!ext.empty() && !path.has_extension() && (save || !fs::exists(path))) {
        path += "." + ext;
    }
    if ((s_.flags & PathMustExist) && !fs::is_directory(path.parent_path())) {
        return {Verdict::Refuse, path.string(), "the folder doesn't exist"};
    }
    if (!save && (s_.flags & FileMustExist) && !fs::exists(path)) {
        return {Verdict::Refuse, path.string(), "the file doesn't exist"};
    }
    if (save && (s_.flags & OverwritePrompt) && fs::exists(path)) {
        return {Verdict::AskOverwrite, path.string(), ""};
    }
    return {Verdict::Accept, path.string(), ""};
}

bool CommonDialog::confirmOverwrite(const std::string& path) const {
    std::string name = fs::path(path).filename().string();
    // Only a Yes answer confirms the overwrite.
    return MessageBox(name + " already exists.\nDo you want to replace it?", YesNo + Exclamation,
                      s_.title) == Yes;
}

void CommonDialog::accept(const std::string& path) {
    s_.fileName = path;
    // FileTitle is the last path component alone.
    s_.fileTitle = fs::path(path).filename().string();
}

DialogResult CommonDialog::ShowOpen() {
    return show(false);
}
DialogResult CommonDialog::ShowSave() {
    return show(true);
}

namespace {

// "Text|*.wav;*.mp3|All|*.*" as Qt name filters; each pattern also in upper case, since files
// made on other systems carry ".WAV".
QStringList qtFilters(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    // Entries go in description and pattern pairs; a trailing description with no patterns is
    // dropped. "Sound|*.wav" becomes "Sound (*.wav *.WAV)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            patterns << p.trimmed();
            // The upper-case copy is added only when it differs, so "*.*" appears once.
            if (p.trimmed().toUpper() != p.trimmed()) patterns << p.trimmed().toUpper();
        }
        out << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return out;
}

}  // namespace

DialogResult CommonDialog::show(bool save) {
    // The driver is told with its cancel flag set, and the result is always Cancelled.
    if (runtime().batchMode) {
        std::fprintf(stderr, "%s: cancelled (batch mode)\n", s_.title.c_str());
        std::fflush(stderr);
        if (runtime().driver) runtime().driver->fileDialog(*this, save, true);
        return DialogResult::Cancelled;
    }
    if (runtime().driver) return runtime().driver->fileDialog(*this, save, false);

    FocusComesBack focusBack;  // made first: it acts once the dialog is gone
    QFileDialog dialog(nullptr, QString::fromStdString(s_.title),
                       QString::fromStdString(startFolder()));
    attachToOwner(dialog);
    keysComeBackFromOwnBoxes(dialog);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);  // asked by our own rule
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An open dialog without FileMustExist accepts names that don't exist, so judge() can still
    // add the extension.
    if (!(s_.flags & FileMustExist) && !save) dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters = qtFilters(s_.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1; out of range, Qt's default filter stays.
        if (s_.filterIndex >= 1 && s_.filterIndex <= filters.size()) {
            dialog.selectNameFilter(filters[s_.filterIndex - 1]);
        }
    }
    if (!s_.fileName.empty()) {
        // Only the name part is preselected; the folder comes from startFolder().
        dialog.selectFile(QString::fromStdString(fs::path(s_.fileName).filename().string()));
    }
    while (true) {
        // A cancel leaves `s_` unchanged.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return DialogResult::Cancelled;
        }
        Verdict v = judge(dialog.selectedFiles().first().toStdString(), save);
        if (v.kind == Verdict::Refuse) {
            MessageBox(v.path + "\n" +
                           (v.reason == "the file doesn't exist" ? "File not found."
                                                                 : "Path does not exist."),
                       Exclamation, s_.title);
            continue;
        }
        if (v.kind == Verdict::AskOverwrite && !confirmOverwrite(v.path)) continue;
        // indexOf() gives -1 when the filter is not found, which leaves FilterIndex at 0.
        s_.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        accept(v.path);
        return DialogResult::Ok;
    }
}

}  // namespace velt::ui
