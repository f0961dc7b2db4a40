# cmake -DPAGE_DIR=... -DTEMPLATE=.../sw.js.in -DFILES="a;b" -P service_worker.cmake
# writes PAGE_DIR/sw.js from the template: the list of the page's files,
# and the page's version, the SHA-256 of their names and contents (the
# first 16 hexadecimal digits), so that any change to any file makes a new
# service worker.
set(hashes "")
set(list "")
foreach(file ${FILES})
  file(SHA256 ${PAGE_DIR}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  if(list)
    string(APPEND list ", ")
  endif()
  string(APPEND list "\"${file}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 TAVO_PAGE_VERSION)
set(TAVO_PAGE_FILES ${list})
configure_file(${TEMPLATE} ${PAGE_DIR}/sw.js @ONLY)
