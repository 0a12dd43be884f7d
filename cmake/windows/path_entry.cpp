// SPDX-License-Identifier: MIT
// The installer's hand on PATH: adds a folder to the Path value of the
// machine's or the user's environment, or takes it out again, leaving every
// other entry, separator and the value's type as they were. The installer's
// own strings stop at 1024 characters, which many a PATH is longer than.
//
//   path_entry add|remove machine|user FOLDER
//
// Exit status: 0 when the value was changed, 1 when there was nothing to do
// (the folder already there, or not there), 2 on failure, with a message.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int changed = 0;
constexpr int unchanged = 1;
constexpr int failed = 2;

struct Value {
    std::wstring text;
    DWORD type = REG_EXPAND_SZ;  // what Windows gives a new Path
    bool exists = false;
};

int fail(const char* what, LSTATUS status) {
    std::fprintf(stderr, "path_entry: %s: error %ld\n", what, static_cast<long>(status));
    return failed;
}

bool same_folder(std::wstring_view entry, std::wstring_view folder) {
    // Windows compares paths without regard to case; a trailing backslash
    // names the same folder.
    auto trimmed = [](std::wstring_view path) {
        return path.size() > 1 && path.back() == L'\\' ? path.substr(0, path.size() - 1) : path;
    };
    entry = trimmed(entry);
    folder = trimmed(folder);
    return CompareStringOrdinal(entry.data(), static_cast<int>(entry.size()), folder.data(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

LSTATUS read(HKEY key, Value& value) {
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, L"Path", nullptr, &value.type, nullptr, &size);
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) {
            return ERROR_INVALID_DATA;
        }
        value.text.resize(size / sizeof(wchar_t) + 1);
        DWORD room = static_cast<DWORD>(value.text.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key, L"Path", nullptr, &value.type,
                                  reinterpret_cast<BYTE*>(value.text.data()), &room);
        if (status == ERROR_SUCCESS) {
            value.text.resize(room / sizeof(wchar_t));
            // Stored with its terminating null, or not.
            while (!value.text.empty() && value.text.back() == L'\0') {
                value.text.pop_back();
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

LSTATUS write(HKEY key, const Value& value) {
    if (value.text.empty()) {
        return RegDeleteValueW(key, L"Path");
    }
    return RegSetValueExW(key, L"Path", 0, value.type,
                          reinterpret_cast<const BYTE*>(value.text.c_str()),
                          static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
}

// Appends the folder so that taking it out again, with one separator,
// gives back the value as it was: after a separator already at the end
// comes the folder and then one of its own.
bool add(Value& value, std::wstring_view folder) {
    std::wstring_view text = value.text;
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find(L';', start), text.size());
        if (same_folder(text.substr(start, end - start), folder)) {
            return false;
        }
        start = end + 1;
    }
    if (value.text.empty()) {
        value.text = folder;
    } else if (value.text.back() == L';') {
        value.text.append(folder).push_back(L';');
    } else {
        value.text.append(L";").append(folder);
    }
    return true;
}

// Takes out the last entry that names the folder, the one that add put
// there, and one separator beside it.
bool remove(Value& value, std::wstring_view folder) {
    std::wstring_view text = value.text;
    size_t found = std::wstring_view::npos;
    size_t found_end = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find(L';', start), text.size());
        if (same_folder(text.substr(start, end - start), folder)) {
            found = start;
            found_end = end;
        }
        start = end + 1;
    }
    if (found == std::wstring_view::npos) {
        return false;
    }
    if (found > 0) {
        --found;  // the separator before it
    } else if (found_end < text.size()) {
        ++found_end;  // or, first in the value, the one after it
    }
    value.text.erase(found, found_end - found);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fputs("usage: path_entry add|remove machine|user FOLDER\n", stderr);
        return failed;
    }
    const std::wstring_view verb = argv[1];
    const std::wstring_view scope = argv[2];
    const std::wstring_view folder = argv[3];
    if ((verb != L"add" && verb != L"remove") || (scope != L"machine" && scope != L"user") ||
        folder.empty() || folder.find(L';') != std::wstring_view::npos) {
        std::fputs("usage: path_entry add|remove machine|user FOLDER\n", stderr);
        return failed;
    }

    const bool machine = scope == L"machine";
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(
        machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
        machine ? L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"
                : L"Environment",
        0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        return fail("cannot open the environment's key", status);
    }
    Value value;
    status = read(key, value);
    if (status != ERROR_SUCCESS) {
        RegCloseKey(key);
        return fail("cannot read Path", status);
    }
    const bool change = verb == L"add" ? add(value, folder) : remove(value, folder);
    if (change) {
        status = write(key, value);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return fail("cannot write Path", status);
    }
    if (!change) {
        return unchanged;
    }
    // Programs started from now on, by Explorer among others, see the new
    // value; a window that does not answer within seconds is left alone.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG, 5000, nullptr);
    return changed;
}
