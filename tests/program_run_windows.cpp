// runProgram() on Windows: CreateProcessW, with the standard streams in
// files the child inherits. The user's folder of a setup's HOME is its
// USERPROFILE too, where the program looks for the library on Windows.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/wide_text.h"
#include "program_run.h"

namespace {

// A file of its own, removed once closed, that a child may inherit.
struct CaptureFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  CaptureFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t path[MAX_PATH + 1];
    // Passing 0 makes GetTempFileNameW pick an unused name and create an empty file under it, so
    // CreateFileW below has to accept a file that already exists.
    if (::GetTempPathW(MAX_PATH, folder) == 0 || ::GetTempFileNameW(folder, L"tmx", 0, path) == 0)
      throw std::runtime_error("no capture file");
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("no capture file");
  }
  ~CaptureFile() { ::CloseHandle(handle); }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  // The child's inherited handle shares one file position with this one, so what either reads or
  // writes moves it for both.
  void rewind() const { ::SetFilePointer(handle, 0, nullptr, FILE_BEGIN); }
  // Rewinds first, since the child's writing leaves the position at the end, then reads up to 4096
  // bytes at a time until a read fails or gives nothing.
  std::string contents() const {
    rewind();
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(handle, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    return text;
  }
};

// A word of the command line as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& word) {
  // An empty word must go on to be quoted, or it would vanish from the command line.
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean. Before a quote they
    // double and one more escapes the quote, so one becomes three; before anything else they stay
    // as they are.
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // The closing quote follows, so backslashes at the end double: `a b\` becomes `"a b\\"`.
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

}  // namespace

// Captured output goes to files, not pipes, so the child cannot block on a full pipe while this
// waits for it to end. The files are read after that.
ProgramRun runProgram(const std::string& path, const ProgramSetup& setup, const std::string& input) {
  CaptureFile in;
  DWORD written = 0;
  if (!input.empty() && !::WriteFile(in.handle, input.data(), static_cast<DWORD>(input.size()), &written, nullptr))
    throw std::runtime_error("cannot write the standard input");
  in.rewind();
  CaptureFile out;
  CaptureFile err;

  HANDLE outHandle = out.handle;
  HANDLE pipeRead = nullptr;
  HANDLE pipeWrite = nullptr;
  if (setup.output == StandardOutput::ClosedPipe) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The read end is closed before the child starts, so neither process holds a reader and the
    // child's writes to the pipe fail.
    if (!::CreatePipe(&pipeRead, &pipeWrite, &inherited, 0)) throw std::runtime_error("pipe failed");
    ::CloseHandle(pipeRead);
    outHandle = pipeWrite;
  } else if (setup.output == StandardOutput::Closed) {
    outHandle = nullptr;
  } else if (setup.output == StandardOutput::DevFull) {
    throw std::runtime_error("Windows has no device that is always full");
  }

  std::wstring commandLine;
  for (const std::string& word : setup.argv)
    commandLine += (commandLine.empty() ? L"" : L" ") + quoted(plist::wideText(word));
  std::wstring environment;
  bool systemRoot = false;
  for (const std::string& variable : setup.environment) {
    environment += plist::wideText(variable) + L'\0';
    if (variable.starts_with("HOME=")) environment += L"USERPROFILE=" + plist::wideText(variable.substr(5)) + L'\0';
    systemRoot = systemRoot || variable.starts_with("SYSTEMROOT=");
  }
  // Some Windows system libraries need SYSTEMROOT, so this process's own is added unless the setup
  // gives one.
  if (const wchar_t* root = ::_wgetenv(L"SYSTEMROOT"); root != nullptr && !systemRoot)
    environment += L"SYSTEMROOT=" + std::wstring(root) + L'\0';
  environment += L'\0';

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.handle;
  startup.hStdOutput = outHandle;
  startup.hStdError = err.handle;
  PROCESS_INFORMATION process{};
  // Wine fails one now and then with ERROR_INTERNAL_ERROR while it starts
  // many at once; another try starts it.
  bool started = false;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    // CreateProcessW may write into the command line it is given, so it gets the string's own
    // buffer. TRUE lets the child inherit the handles above.
    started = ::CreateProcessW(plist::wideText(path).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                               CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &process);
    if (!started && ::GetLastError() != ERROR_INTERNAL_ERROR) break;
    if (!started) ::Sleep(100);
  }
  if (pipeWrite != nullptr) ::CloseHandle(pipeWrite);
  if (!started) throw std::runtime_error("CreateProcessW failed: error " + std::to_string(::GetLastError()));
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ProgramRun run;
  run.out = out.contents();
  run.err = err.contents();
  // A code above INT_MAX turns negative here: 0xC0000005 becomes -1073741819. `signal` keeps its
  // 0.
  run.status = static_cast<int>(status);
  return run;
}
