/*
 * Implements the INI profile as the file's lines kept as read, so a save changes only what
 * setValue touched. Every lookup rescans the lines: findSection finds the first matching header,
 * findKey searches only up to sectionEnd, and value and setValue build on both. The free functions
 * load a fresh IniText per call; updateFile loads, lets the caller change the text, then saves it
 * through file_replace::ReplaceFileContent.
 */
#include "platform/profile/profile.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>

#include "platform/file_replace/file_replace.h"

namespace velt::platform::profile {

namespace {

// Only space and tab: other characters, such as a stray CR, survive trim.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string trim(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The section name of a header line "[name]", or nothing for other lines.
std::optional<std::string> headerName(const std::string& line) {
    // A trimmed line starting with "[" is a header: " [ Audio ] ; x" gives "Audio", and "[Audio"
    // without "]" gives "Audio" too.
    std::string t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string::npos) return trim(t.substr(1));
    return trim(t.substr(1, close - 1));
}

// Any line holding "=" is a key line, named by the trimmed text before its first "="; lines
// without one are never matched.
std::optional<std::string> keyName(const std::string& line) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return trim(line.substr(0, eq));
}

// Called only for lines findKey matched, which hold "=". A matching pair of quotes is removed: 'x'
// gives x, while 'x" stays as it is.
std::string valueOf(const std::string& line) {
    std::string v = trim(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

}  // namespace

// getline splits at LF and the CR of a CR LF end is dropped: "a\r\nb" gives the lines a and b.
IniText::IniText(const std::string& content) {
    std::string line;
    std::istringstream in(content);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
    }
}

bool IniText::load(const std::filesystem::path& file) {
    lines_.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    *this = IniText(content.str());
    return true;
}

std::string IniText::text() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line;
        out += '\n';
    }
    return out;
}

bool IniText::save(const std::filesystem::path& file) const {
    int error = 0;
    return save(file, error);
}

bool IniText::save(const std::filesystem::path& file, int& error) const {
    return file_replace::ReplaceFileContent(file, text(), error);
}

// The first matching header wins; keys of later sections with the same name are never read or
// written.
std::optional<size_t> IniText::findSection(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = headerName(lines_[i]);
        if (name && equalNoCase(*name, trim(section))) return i;
    }
    return std::nullopt;
}

size_t IniText::sectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && !headerName(lines_[i])) ++i;
    return i;
}

std::optional<size_t> IniText::findKey(size_t header, const std::string& key) const {
    size_t end = sectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        auto name = keyName(lines_[i]);
        if (name && equalNoCase(*name, trim(key))) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniText::value(const std::string& section,
                                          const std::string& key) const {
    auto header = findSection(section);
    if (!header) return std::nullopt;
    auto line = findKey(*header, key);
    if (!line) return std::nullopt;
    return valueOf(lines_[*line]);
}

void IniText::setValue(const std::string& section, const std::string& key,
                       const std::string& value) {
    auto header = findSection(section);
    // A missing section is appended at the file's end together with the key; section and value are
    // written as given, unquoted.
    if (!header) {
        lines_.push_back("[" + section + "]");
        lines_.push_back(key + "=" + value);
        return;
    }
    // Example: "Volume = 3" set to 5 becomes "Volume =5".
    if (auto line = findKey(*header, key)) {
        // Keep the key as the file spells it; only the value changes.
        lines_[*line] = lines_[*line].substr(0, lines_[*line].find('=') + 1) + value;
        return;
    }
    // After the section's last non-blank line, so blank separators stay between sections.
    size_t at = sectionEnd(*header);
    while (at > *header + 1 && trim(lines_[at - 1]).empty()) --at;
    // Example: with the lines [A], x=1, an empty line, [B], sectionEnd gives 3, the blank line
    // moves it to 2, so the key lands right after x=1.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + value);
}

int parseLeadingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        // n is held at INT_MAX + 1, so no digit string overflows long long and negation still
        // reaches INT_MIN exactly: "-99999999999" gives INT_MIN, "99999999999" gives INT_MAX.
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

std::string readString(const std::string& section, const std::string& key,
                       const std::string& defaultValue, const std::filesystem::path& file) {
    IniText ini;
    if (!ini.load(file)) return defaultValue;
    return ini.value(section, key).value_or(defaultValue);
}

int readInt(const std::string& section, const std::string& key, int defaultValue,
            const std::filesystem::path& file) {
    IniText ini;
    if (!ini.load(file)) return defaultValue;
    auto v = ini.value(section, key);
    return v ? parseLeadingInt(*v) : defaultValue;
}

bool updateFile(const std::filesystem::path& file, const std::function<void(IniText&)>& set,
                int& error) {
    IniText ini;
    if (!ini.load(file)) {
        // errno is saved before exists() can change it; EIO is used when opening the stream set
        // none.
        const int unread = errno;
        std::error_code ec;
        // An existing file that can't be read is refused rather than replaced by a text holding
        // only the new keys; a missing one starts empty.
        if (std::filesystem::exists(file, ec)) {
            error = unread != 0 ? unread : EIO;
            return false;
        }
    }
    set(ini);
    return ini.save(file, error);
}

bool writeString(const std::string& section, const std::string& key, const std::string& value,
                 const std::filesystem::path& file, int& error) {
    // A line break would split the entry and "=" in a key would move the split point: refused.
    auto breaksLine = [](const std::string& t) { return t.find_first_of("\r\n") != t.npos; };
    // Example: the section "a]b" would be written as "[a]b]" and read back as the section "a".
    if (breaksLine(section) || breaksLine(key) || breaksLine(value) ||
        key.find('=') != std::string::npos || section.find(']') != std::string::npos) {
        error = EINVAL;
        return false;
    }
    return updateFile(
        file, [&](IniText& ini) { ini.setValue(section, key, value); }, error);
}

bool writeString(const std::string& section, const std::string& key, const std::string& value,
                 const std::filesystem::path& file) {
    int error = 0;
    return writeString(section, key, value, file, error);
}

}  // namespace velt::platform::profile
