// getrandom for the WebAssembly build: emcc's C library declares it but
// has only getentropy (which draws from the browser's or node's random
// source), so the temporary names of replace_file.cpp come from there.
#include <cstddef>

#include <sys/random.h>
#include <unistd.h>

extern "C" ssize_t getrandom(void* buffer, std::size_t length, unsigned /*flags*/) {
  // getentropy gives at most 256 bytes a call.
  constexpr std::size_t Most = 256;
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (std::size_t done = 0; done < length;) {
    const std::size_t n = length - done < Most ? length - done : Most;
    if (getentropy(bytes + done, n) != 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += n;
  }
  return static_cast<ssize_t>(length);
}
