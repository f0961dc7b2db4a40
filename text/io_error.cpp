// The pending input/output error and the codes for errno values.
#include "text/io_error.h"

#include <cerrno>

std::uint16_t IoErrorCode = 0;

std::uint16_t TakeIoError() {
  std::uint16_t code = IoErrorCode;
  IoErrorCode = 0;
  return code;
}

std::uint16_t DosErrorCode(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return IoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return IoPathNotFound;
    case EMFILE:
    case ENFILE:
      return IoTooManyOpenFiles;
    case EBADF:
      return IoInvalidHandle;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return IoDiskWriteError;
    default:
      return IoAccessDenied;  // EACCES, EPERM, EISDIR, EROFS, ...
  }
}
