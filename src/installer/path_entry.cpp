// SPDX-License-Identifier: MIT
// The installer's hand on PATH: adds a folder to the Path value of the
// machine's or the user's environment, or takes it out again, leaving every
// other entry, separator, the value's type and its terminating nulls as
// they were. The installer's own strings stop at 1024 characters, which
// many a PATH is longer than.
//
//   path_entry add|remove machine|user FOLDER RECORD
//
// add leaves PATH as it is where an entry names FOLDER already, in any
// spelling: another case, a trailing backslash, variables such as
// %ProgramFiles% that expand to it, or the folder's short (8.3) name. It
// leaves it as it is too, and fails, where the entry would take PATH past
// the longest variable that Windows gives programs. RECORD, a key under the
// scope's root, keeps what add did for remove to undo: the entry's spelling
// and position, and whether add created the value. remove takes out that
// entry, not another of the same folder that the user may have added
// since, and deletes the value only where add created it. Without a record
// (an install by an earlier version), it takes out the last entry spelt as
// FOLDER.
//
// Exit status: 0 when the value was changed, 1 when there was nothing to do
// (the folder already there, or not there), 2 on failure, with a message.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int changed = 0;
constexpr int unchanged = 1;
constexpr int failed = 2;

constexpr DWORD no_position = MAXDWORD;

// The most characters that Windows gives an environment variable.
constexpr size_t longest_variable = 32767;

struct path_value {
    std::wstring text;
    DWORD type = REG_EXPAND_SZ;  // what Windows gives a new Path
    size_t nulls = 1;            // the terminating nulls it is stored with
    bool exists = false;
};

// What add did.
struct record {
    std::wstring entry;
    DWORD position = no_position;
    bool created = false;
};

// Where an entry stands in the text, its separators left out.
struct span {
    size_t start;
    size_t end;
};

int fail(const char* what, LSTATUS status) {
    std::fprintf(stderr, "path_entry: %s: error %ld\n", what, static_cast<long>(status));
    return failed;
}

int usage() {
    std::fputs("usage: path_entry add|remove machine|user FOLDER RECORD\n", stderr);
    return failed;
}

std::vector<span> entries(std::wstring_view text) {
    std::vector<span> found;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(L';', start), text.size());
        found.push_back({start, end});
        start = end + 1;
    }
    return found;
}

// The entry as Windows reads it: its variables expanded, where they can be.
std::wstring expanded(std::wstring_view entry) {
    std::wstring text(entry);
    std::wstring result(text.size() + 1, L'\0');
    for (;;) {
        const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), result.data(),
                                                       static_cast<DWORD>(result.size()));
        if (needed == 0) {
            return text;
        }
        if (needed <= result.size()) {
            result.resize(needed - 1);
            return result;
        }
        result.resize(needed);
    }
}

// The path with its short (8.3) names made long, where it has any and they
// name something that exists. Only a path with a tilde can have one: the
// others are not looked up, so that an entry on a server that does not
// answer cannot hold the installer up.
std::wstring long_form(std::wstring path) {
    if (path.find(L'~') == std::wstring::npos) {
        return path;
    }
    std::wstring result(path.size() + 1, L'\0');
    for (;;) {
        const DWORD needed =
            GetLongPathNameW(path.c_str(), result.data(), static_cast<DWORD>(result.size()));
        if (needed == 0) {
            return path;
        }
        if (needed < result.size()) {
            result.resize(needed);
            return result;
        }
        result.resize(needed);
    }
}

// Whether the entry names the folder, given in its long form.
bool same_folder(std::wstring_view entry, std::wstring_view folder) {
    // Windows compares paths without regard to case; a trailing backslash
    // names the same folder.
    auto trimmed = [](std::wstring_view path) {
        return path.size() > 1 && path.back() == L'\\' ? path.substr(0, path.size() - 1) : path;
    };
    const std::wstring full = long_form(expanded(entry));
    entry = trimmed(full);
    folder = trimmed(folder);
    return CompareStringOrdinal(entry.data(), static_cast<int>(entry.size()), folder.data(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

LSTATUS read(HKEY key, path_value& value) {
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, L"Path", nullptr, &value.type, nullptr, &size);
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        // Text of half a character is no text either.
        if ((value.type != REG_SZ && value.type != REG_EXPAND_SZ) || size % sizeof(wchar_t) != 0) {
            return ERROR_INVALID_DATA;
        }
        // Room for exactly what is stored: with more, the system may add a
        // null of its own, and the value's own ones could not be counted.
        value.text.resize(size / sizeof(wchar_t));
        DWORD room = static_cast<DWORD>(value.text.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key, L"Path", nullptr, &value.type,
                                  reinterpret_cast<BYTE*>(value.text.data()), &room);
        if (status == ERROR_SUCCESS) {
            value.text.resize(room / sizeof(wchar_t));
            // Stored with its terminating null, with more, or with none.
            value.nulls = 0;
            while (!value.text.empty() && value.text.back() == L'\0') {
                value.text.pop_back();
                ++value.nulls;
            }
            value.exists = true;
            return ERROR_SUCCESS;
        }
        size = room;  // it grew in between
    }
    if (status == ERROR_FILE_NOT_FOUND) {
        value.type = REG_EXPAND_SZ;
        return ERROR_SUCCESS;
    }
    return status;
}

LSTATUS write(HKEY key, const path_value& value) {
    const std::wstring data = value.text + std::wstring(value.nulls, L'\0');
    return RegSetValueExW(key, L"Path", 0, value.type, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

// Appends the folder so that taking it out again, with one separator,
// gives back the value as it was: after a separator already at the end
// comes the folder and then one of its own. Gives the new entry's
// position, or no_position where the folder is on PATH already.
DWORD append(path_value& value, std::wstring_view folder) {
    const std::vector<span> found = entries(value.text);
    const std::wstring long_folder = long_form(std::wstring(folder));
    for (const span& entry : found) {
        if (same_folder(std::wstring_view(value.text).substr(entry.start, entry.end - entry.start),
                        long_folder)) {
            return no_position;
        }
    }
    DWORD position = 0;
    if (value.text.empty()) {
        value.text = folder;
    } else if (value.text.back() == L';') {
        position = static_cast<DWORD>(found.size() - 1);
        value.text.append(folder).push_back(L';');
    } else {
        position = static_cast<DWORD>(found.size());
        value.text.append(L";").append(folder);
    }
    return position;
}

// Takes out the entry that add put there, and one separator beside it: the
// one spelt as it was added at the position it was added at, or else, the
// entries before it having changed, the last one spelt so.
bool take_out(path_value& value, const record& added) {
    const std::wstring_view text = value.text;
    const std::vector<span> found = entries(text);
    const span* chosen = nullptr;
    for (size_t index = 0; index < found.size(); ++index) {
        const span& entry = found[index];
        if (text.substr(entry.start, entry.end - entry.start) == added.entry) {
            chosen = &entry;
            if (index == added.position) {
                break;
            }
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    size_t start = chosen->start;
    size_t end = chosen->end;
    if (start > 0) {
        --start;  // the separator before it
    } else if (end < text.size()) {
        ++end;  // or, first in the value, the one after it
    }
    value.text.erase(start, end - start);
    return true;
}

LSTATUS write_record(HKEY root, const wchar_t* name, const record& added) {
    HKEY key = nullptr;
    LSTATUS status =
        RegCreateKeyExW(root, name, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    const DWORD created = added.created ? 1 : 0;
    status = RegSetValueExW(key, L"PathEntry", 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(added.entry.c_str()),
                            static_cast<DWORD>((added.entry.size() + 1) * sizeof(wchar_t)));
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExW(key, L"PathEntryPosition", 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&added.position), sizeof(DWORD));
    }
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExW(key, L"PathValueCreated", 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&created), sizeof(DWORD));
    }
    RegCloseKey(key);
    return status;
}

// A record that stands for no change: that of an add whose Path could not
// be written.
void delete_record(HKEY root, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, name, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        for (const wchar_t* value : {L"PathEntry", L"PathEntryPosition", L"PathValueCreated"}) {
            RegDeleteValueW(key, value);
        }
        RegCloseKey(key);
    }
}

// What add recorded, where it did; otherwise the folder as FOLDER spells it.
record read_record(HKEY root, const wchar_t* name, std::wstring_view folder) {
    record added{std::wstring(folder)};
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, name, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return added;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, L"PathEntry", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ && size >= sizeof(wchar_t)) {
        std::wstring entry(size / sizeof(wchar_t), L'\0');
        if (RegQueryValueExW(key, L"PathEntry", nullptr, &type,
                             reinterpret_cast<BYTE*>(entry.data()), &size) == ERROR_SUCCESS) {
            entry.resize(std::min(entry.size(), size / sizeof(wchar_t)));
            while (!entry.empty() && entry.back() == L'\0') {
                entry.pop_back();
            }
            added.entry = entry;
            DWORD number = 0;
            size = sizeof(number);
            if (RegQueryValueExW(key, L"PathEntryPosition", nullptr, &type,
                                 reinterpret_cast<BYTE*>(&number), &size) == ERROR_SUCCESS &&
                type == REG_DWORD) {
                added.position = number;
            }
            size = sizeof(number);
            if (RegQueryValueExW(key, L"PathValueCreated", nullptr, &type,
                                 reinterpret_cast<BYTE*>(&number), &size) == ERROR_SUCCESS &&
                type == REG_DWORD) {
                added.created = number == 1;
            }
        }
    }
    RegCloseKey(key);
    return added;
}

// Programs started from now on, by Explorer among others, see the new
// value; a window that does not answer within seconds is left alone.
void announce() {
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 5000, nullptr);
}

// The environment's key of the scope, open for reading and writing, or
// nullptr with a message.
HKEY open_environment(HKEY root, bool machine) {
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(
        root,
        machine ? L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"
                : L"Environment",
        0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        fail("cannot open the environment's key", status);
        return nullptr;
    }
    return key;
}

// Puts folder on the Path of key, as it was read into value.
int add_entry(HKEY key, path_value& value, HKEY root, std::wstring_view folder,
              const wchar_t* record_key) {
    const record added{std::wstring(folder), append(value, folder), !value.exists};
    if (added.position == no_position) {
        return unchanged;
    }
    if (value.text.size() > longest_variable) {
        std::fprintf(stderr, "path_entry: Path would be longer than %lu characters\n",
                     static_cast<unsigned long>(longest_variable));
        return failed;
    }
    // Recorded first: a Path changed without a record could not be
    // restored exactly.
    LSTATUS status = write_record(root, record_key, added);
    if (status != ERROR_SUCCESS) {
        delete_record(root, record_key);
        return fail("cannot write the record", status);
    }
    status = write(key, value);
    if (status != ERROR_SUCCESS) {
        delete_record(root, record_key);
        return fail("cannot write Path", status);
    }
    announce();
    return changed;
}

// Takes off the Path of key, as it was read into value, what add put there.
int remove_entry(HKEY key, path_value& value, HKEY root, std::wstring_view folder,
                 const wchar_t* record_key) {
    const record added = read_record(root, record_key, folder);
    if (!take_out(value, added)) {
        return unchanged;
    }
    const LSTATUS status =
        value.text.empty() && added.created ? RegDeleteValueW(key, L"Path") : write(key, value);
    if (status != ERROR_SUCCESS) {
        return fail("cannot write Path", status);
    }
    announce();
    return changed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        return usage();
    }
    const std::wstring_view verb = argv[1];
    const std::wstring_view scope = argv[2];
    const std::wstring_view folder = argv[3];
    const wchar_t* const record_key = argv[4];
    if ((verb != L"add" && verb != L"remove") || (scope != L"machine" && scope != L"user") ||
        folder.empty() || folder.find(L';') != std::wstring_view::npos || *record_key == L'\0') {
        return usage();
    }
    const bool machine = scope == L"machine";
    const HKEY root = machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const HKEY key = open_environment(root, machine);
    if (key == nullptr) {
        return failed;
    }
    path_value value;
    const LSTATUS status = read(key, value);
    int result = failed;
    if (status != ERROR_SUCCESS) {
        fail("cannot read Path", status);
    } else if (verb == L"add") {
        result = add_entry(key, value, root, folder, record_key);
    } else {
        result = remove_entry(key, value, root, folder, record_key);
    }
    RegCloseKey(key);
    return result;
}
