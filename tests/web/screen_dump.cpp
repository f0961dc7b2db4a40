// screen_dump HEX: tavo on the headless backend for a key script given as
// hexadecimal digits, two per byte; prints the screen the program shows when it waits for a
// key after the last one (or when it ends), as one line of JSON:
//   {"status":null,"message":"","cursor":[column,row],
//    "rows":["80 characters", ... 25 rows],
//    "attrs":["160 hexadecimal digits, two per cell", ...]}
// status is the exit status when the run ended, null while it waits.  The
// characters are the Unicode forms of the code page 437 bytes.
//
// The script is bytes typed one key at a time: a byte is the character
// code of a key, and byte 0 followed by a scan code is an extended key.
// Built natively, it is the reference the web page's screens are compared
// with; built by emcc and run by node, it shows that the WebAssembly build
// computes and prints the same digits as the native one.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/menu.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/headless.h"

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendJsonString(std::string& out, const std::string& utf8) {
  out += '"';
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// The headless backend, which prints the screen and ends the process where
// the plain one would report a starved script or an exit to its test.
class DumpBackend : public HeadlessBackend {
 public:
  explicit DumpBackend(int scriptKeys) : scriptKeys_(scriptKeys) {}

  void Present(const ConsoleModel& m) override {
    HeadlessBackend::Present(m);
    cursorColumn_ = m.cursorColumn;
    cursorRow_ = m.cursorRow;
  }
  void FetchKeys(ConsoleModel& m, bool wait) override {
    if (!ModelKeyQueued(m) && typed_ < scriptKeys_) {
      ++typed_;  // the plain backend types the next key of the script now
    } else if (wait && !ModelKeyQueued(m) && !BreakRaised()) {
      Dump("null", "");
    }
    HeadlessBackend::FetchKeys(m, wait);
  }
  [[noreturn]] void Exit(int status, std::string_view message) override {
    Dump(std::to_string(status), std::string(message));
  }

 private:
  [[noreturn]] void Dump(const std::string& status, const std::string& message) {
    std::string out = "{\"status\":" + status + ",\"message\":";
    AppendJsonString(out, message);
    out +=
        ",\"cursor\":[" + std::to_string(cursorColumn_) + "," + std::to_string(cursorRow_) + "],\"rows\":[";
    for (int row = 1; row <= ScreenRows; ++row) {
      std::string text;
      for (char ch : Row(row)) AppendUtf8(text, Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
      if (row > 1) out += ',';
      AppendJsonString(out, text);
    }
    out += "],\"attrs\":[";
    for (int row = 1; row <= ScreenRows; ++row) {
      std::string hex;
      for (int column = 1; column <= ScreenColumns; ++column) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", Attr(column, row));
        hex += digits;
      }
      if (row > 1) out += ',';
      out += '"' + hex + '"';
    }
    out += "]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::exit(0);
  }

  int scriptKeys_;
  int typed_ = 0;
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string hex = argc > 1 ? argv[1] : "";
  std::vector<unsigned char> script;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    script.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  std::vector<KeyEntry> keys;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] == 0 && i + 1 < script.size()) {
      keys.push_back(KeyEntry{0, script[++i]});
    } else {
      keys.push_back(KeyEntry{script[i], 0});
    }
  }
#ifdef __EMSCRIPTEN__
  umask(022);  // emcc's C library starts with 0777 (web/main.cpp)
#endif
  static DumpBackend backend(static_cast<int>(keys.size()));
  for (const KeyEntry& key : keys) {
    if (key.ch == 0) {
      backend.TypeExtended(key.scan);
    } else {
      backend.Type(std::string(1, static_cast<char>(key.ch)));
    }
  }
  ConsoleStartUp(backend);
  MainMenu();
}
