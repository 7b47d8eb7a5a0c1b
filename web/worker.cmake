# Writes the page's service worker, OUTPUT, from TEMPLATE: its cache keeps the page's FILES
# (names in DIR, separated by commas) and is named after the project's VERSION and their
# content, so that every build whose files differ has a cache of its own.
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(quoted "")
foreach(file IN LISTS FILES)
  file(SHA256 ${DIR}/${file} digest)
  string(APPEND digests "${digest}  ${file}\n")
  list(APPEND quoted "\"${file}\"")
endforeach()
string(SHA256 content "${digests}")
string(SUBSTRING ${content} 0 16 content)
set(cache_name "yuxplasm-${VERSION}-${content}")
list(JOIN quoted ", " cached_files)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
