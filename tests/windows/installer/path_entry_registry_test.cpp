// SPDX-License-Identifier: MIT
// The PATH tool over a registry that answers from a script: the keys and
// writes that the registry under wine never refuses, the access that each
// call needs of its key, a value that grows while it is read, and the
// broadcast that tells running programs of the change, which
// no output shows.
//
// The system's functions are replaced where this program links them: the
// tool calls each through its import pointer, and the pointers defined here
// take the place of those of advapi32's and user32's import libraries. The
// tool's own wmain is called as the installer runs it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv);

namespace {

struct stored {
    DWORD type = REG_SZ;
    std::vector<BYTE> data;
};

// An open key: its path, and the access it was opened for.
struct open_key {
    std::wstring path;
    REGSAM access;
};

// Every key by its path under its root ("HKLM\..."), each value by name.
struct fake_registry {
    std::map<std::wstring, std::map<std::wstring, stored>> keys;
    std::deque<open_key> open;  // a handle is the address of its open_key
    // Refusals: each key, by its path, that cannot be opened or created,
    // and each value's write or deletion that fails, with the error.
    std::map<std::wstring, LSTATUS> refused_keys;
    std::map<std::wstring, LSTATUS> refused_writes;
    // A Path that someone else lengthens between the tool's two reads.
    std::optional<std::wstring> grows_to;
    int broadcasts = 0;
    int handles_open = 0;
    int queries = 0;
};

fake_registry registry;

constexpr const wchar_t* environment =
    L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr const wchar_t* record_key = L"HKLM\\Software\\Extremes test record";
constexpr const wchar_t* folder = L"C:\\Program Files\\extremes\\bin";
// Path values as Windows stores them, with their terminating null.
const std::wstring a_b = std::wstring(L"A;B") + L'\0';

std::wstring root_name(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) {
        return L"HKLM";
    }
    if (root == HKEY_CURRENT_USER) {
        return L"HKCU";
    }
    return reinterpret_cast<open_key*>(root)->path;
}

// A handle to the key, or the error that the script refuses it with.
LSTATUS open_handle(HKEY root, LPCWSTR name, REGSAM access, bool create, PHKEY key) {
    const std::wstring path = root_name(root) + L"\\" + name;
    const auto refused = registry.refused_keys.find(path);
    if (refused != registry.refused_keys.end()) {
        return refused->second;
    }
    if (create) {
        registry.keys[path];
    } else if (!registry.keys.contains(path)) {
        return ERROR_FILE_NOT_FOUND;
    }
    registry.open.push_back({path, access});
    ++registry.handles_open;
    *key = reinterpret_cast<HKEY>(&registry.open.back());
    return ERROR_SUCCESS;
}

const open_key& key_of(HKEY key) { return *reinterpret_cast<open_key*>(key); }

// Whether the key was opened for the access that a call needs: Windows
// refuses the call otherwise.
bool opened_for(HKEY key, REGSAM needed) { return (key_of(key).access & needed) == needed; }

stored text_value(DWORD type, const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
    return {type, std::vector<BYTE>(bytes, bytes + text.size() * sizeof(wchar_t))};
}

std::optional<std::wstring> path_text() {
    const auto& values = registry.keys[environment];
    const auto found = values.find(L"Path");
    if (found == values.end()) {
        return std::nullopt;
    }
    const std::vector<BYTE>& data = found->second.data;
    return std::wstring(reinterpret_cast<const wchar_t*>(data.data()),
                        data.size() / sizeof(wchar_t));
}

bool recorded() { return registry.keys[record_key].contains(L"PathEntry"); }

LSTATUS WINAPI fake_reg_create_key_ex(HKEY root, LPCWSTR name, DWORD /*reserved*/, LPWSTR /*type*/,
                                      DWORD /*options*/, REGSAM access,
                                      LPSECURITY_ATTRIBUTES /*security*/, PHKEY key,
                                      LPDWORD /*disposition*/) {
    return open_handle(root, name, access, true, key);
}

LSTATUS WINAPI fake_reg_open_key_ex(HKEY root, LPCWSTR name, DWORD /*options*/, REGSAM access,
                                    PHKEY key) {
    return open_handle(root, name, access, false, key);
}

LSTATUS WINAPI fake_reg_query_value_ex(HKEY key, LPCWSTR name, LPDWORD /*reserved*/, LPDWORD type,
                                       LPBYTE data, LPDWORD size) {
    // A tool that asks this often has lost its way: it reads without end.
    if (++registry.queries > 1000) {
        std::fputs("the tool reads the registry without end\n", stderr);
        std::abort();
    }
    if (!opened_for(key, KEY_QUERY_VALUE)) {
        return ERROR_ACCESS_DENIED;
    }
    auto& values = registry.keys[key_of(key).path];
    const auto found = values.find(name);
    if (found == values.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (data != nullptr && registry.grows_to && std::wstring(name) == L"Path") {
        found->second = text_value(found->second.type, *registry.grows_to);
        registry.grows_to.reset();
    }
    const stored& value = found->second;
    if (type != nullptr) {
        *type = value.type;
    }
    const DWORD room = *size;
    *size = static_cast<DWORD>(value.data.size());
    if (data == nullptr) {
        return ERROR_SUCCESS;
    }
    if (room < value.data.size()) {
        return ERROR_MORE_DATA;
    }
    std::copy(value.data.begin(), value.data.end(), data);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI fake_reg_set_value_ex(HKEY key, LPCWSTR name, DWORD /*reserved*/, DWORD type,
                                     const BYTE* data, DWORD size) {
    if (!opened_for(key, KEY_SET_VALUE)) {
        return ERROR_ACCESS_DENIED;
    }
    const auto refused = registry.refused_writes.find(name);
    if (refused != registry.refused_writes.end()) {
        return refused->second;
    }
    registry.keys[key_of(key).path][name] = {type, std::vector<BYTE>(data, data + size)};
    return ERROR_SUCCESS;
}

LSTATUS WINAPI fake_reg_delete_value(HKEY key, LPCWSTR name) {
    if (!opened_for(key, KEY_SET_VALUE)) {
        return ERROR_ACCESS_DENIED;
    }
    const auto refused = registry.refused_writes.find(name);
    if (refused != registry.refused_writes.end()) {
        return refused->second;
    }
    return registry.keys[key_of(key).path].erase(name) == 1 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS WINAPI fake_reg_close_key(HKEY /*key*/) {
    --registry.handles_open;
    return ERROR_SUCCESS;
}

LRESULT WINAPI fake_send_message_timeout(HWND window, UINT message, WPARAM /*wparam*/,
                                         LPARAM lparam, UINT flags, UINT timeout,
                                         PDWORD_PTR /*result*/) {
    // Running programs re-read the environment on this message alone, and
    // a hung window must not hold up the installer.
    EXPECT_EQ(window, HWND_BROADCAST);
    EXPECT_EQ(message, static_cast<UINT>(WM_SETTINGCHANGE));
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the message's parameter is a string
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(lparam), L"Environment");
    EXPECT_TRUE((flags & SMTO_ABORTIFHUNG) != 0);
    EXPECT_LE(timeout, 10000U);
    ++registry.broadcasts;
    return 1;
}

}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
decltype(&RegCreateKeyExW) __imp_RegCreateKeyExW = fake_reg_create_key_ex;
decltype(&RegOpenKeyExW) __imp_RegOpenKeyExW = fake_reg_open_key_ex;
decltype(&RegQueryValueExW) __imp_RegQueryValueExW = fake_reg_query_value_ex;
decltype(&RegSetValueExW) __imp_RegSetValueExW = fake_reg_set_value_ex;
decltype(&RegDeleteValueW) __imp_RegDeleteValueW = fake_reg_delete_value;
decltype(&RegCloseKey) __imp_RegCloseKey = fake_reg_close_key;
decltype(&SendMessageTimeoutW) __imp_SendMessageTimeoutW = fake_send_message_timeout;
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

constexpr int changed = 0;
constexpr int unchanged = 1;
constexpr int failed = 2;

// Runs the tool as the installer does, on the registry that the case set.
int path_entry(const wchar_t* verb) {
    std::wstring arguments[] = {L"path_entry", verb, L"machine", folder,
                                L"Software\\Extremes test record"};
    wchar_t* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(),
                       arguments[3].data(), arguments[4].data(), nullptr};
    return wmain(5, argv);
}

// The registry at the start of each case: a Path of A;B, nothing refused.
void start(std::optional<std::wstring> path = a_b) {
    registry = {};
    registry.keys[environment];
    if (path) {
        registry.keys[environment][L"Path"] = text_value(REG_EXPAND_SZ, *path);
    }
}

const std::wstring a_b_folder = std::wstring(L"A;B;") + folder + std::wstring(1, L'\0');

// A registry that refuses one value's write, or one key: what a person
// sees, the value or key, the tool's verb, its exit status, the Path at the end, and whether
// a record of an added entry stays.
struct refusal {
    const char* what;
    const wchar_t* refused;
    std::wstring verb;
    int status;
    std::optional<std::wstring> path;
    bool record_stays;
};

TEST(PathEntry, AddAnnouncesTheChangeOnce) {
    start(a_b);
    EXPECT_EQ(path_entry(L"add"), changed);
    EXPECT_EQ(path_text(), a_b_folder);
    EXPECT_TRUE(recorded());
    EXPECT_EQ(registry.broadcasts, 1);
    EXPECT_EQ(registry.handles_open, 0);
}

TEST(PathEntry, RemoveAnnouncesTheChangeOnce) {
    start(a_b_folder);
    EXPECT_EQ(path_entry(L"remove"), changed);
    EXPECT_EQ(path_text(), a_b);
    EXPECT_EQ(registry.broadcasts, 1);
    EXPECT_EQ(registry.handles_open, 0);
}

TEST(PathEntry, NothingToDoAnnouncesNothing) {
    start(a_b_folder);
    EXPECT_EQ(path_entry(L"add"), unchanged);
    start(a_b);
    EXPECT_EQ(path_entry(L"remove"), unchanged);
    EXPECT_EQ(registry.broadcasts, 0);
}

TEST(PathEntry, RefusedWritesAreFailuresThatChangeNothing) {
    const refusal rows[] = {
        {"Path refused to add: no record of an entry that is not there", L"Path", L"add", failed,
         a_b, false},
        {"the record refused: Path is not touched", L"PathEntryPosition", L"add", failed, a_b,
         false},
        {"Path refused to remove: the entry stays", L"Path", L"remove", failed, a_b_folder, false},
    };
    for (const refusal& row : rows) {
        SCOPED_TRACE(row.what);
        start(row.verb == L"add" ? a_b : a_b_folder);
        registry.refused_writes[row.refused] = ERROR_ACCESS_DENIED;
        EXPECT_EQ(path_entry(row.verb.c_str()), row.status);
        EXPECT_EQ(path_text(), row.path);
        EXPECT_EQ(recorded(), row.record_stays);
        EXPECT_EQ(registry.broadcasts, 0);
        EXPECT_EQ(registry.handles_open, 0);
    }
}

TEST(PathEntry, RefusedKeysAreFailuresThatChangeNothing) {
    const refusal rows[] = {
        {"the environment's key refused to add", environment, L"add", failed, a_b, false},
        {"the environment's key refused to remove", environment, L"remove", failed, a_b_folder,
         false},
        {"the record's key refused: Path is not touched", record_key, L"add", failed, a_b, false},
    };
    for (const refusal& row : rows) {
        SCOPED_TRACE(row.what);
        start(row.verb == L"add" ? a_b : a_b_folder);
        registry.refused_keys[row.refused] = ERROR_ACCESS_DENIED;
        EXPECT_EQ(path_entry(row.verb.c_str()), row.status);
        EXPECT_EQ(path_text(), row.path);
        EXPECT_EQ(recorded(), row.record_stays);
        EXPECT_EQ(registry.broadcasts, 0);
        EXPECT_EQ(registry.handles_open, 0);
    }
}

TEST(PathEntry, AValueThatAddMadeAndCannotDeleteIsAFailure) {
    start(std::nullopt);
    EXPECT_EQ(path_entry(L"add"), changed);
    registry.refused_writes[L"Path"] = ERROR_ACCESS_DENIED;
    registry.broadcasts = 0;
    EXPECT_EQ(path_entry(L"remove"), failed);
    EXPECT_EQ(path_text(), std::wstring(folder) + std::wstring(1, L'\0'));
    EXPECT_EQ(registry.broadcasts, 0);
}

TEST(PathEntry, AValueThatGrowsWhileReadIsReadAgain) {
    // Between the tool's question of its size and its read, another
    // program appends an entry: the tool reads it whole, and keeps it.
    start(a_b);
    const std::wstring grown = L"A;B;C:\\Another\\bin";
    registry.grows_to = grown + L'\0';
    EXPECT_EQ(path_entry(L"add"), changed);
    EXPECT_EQ(path_text(), grown + L';' + folder + L'\0');
}

}  // namespace
