#!/bin/sh
# The layer check on small trees of its own: each case builds a tree,
# runs the check on it and compares the exit status and the breach that
# must be named.
#   check-layers_test.sh PATH_TO_CHECK_LAYERS
set -u

CHECK=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0

# new_tree: an empty tree with a few headers in every layer.
new_tree() {
    rm -rf "$WORK/tree"
    for folder in foundation formats formats/tests common cache libs/wxkt/src libs/wxfuncs privlibs/update \
        libs/guicontrols app tools/imgconv; do
        mkdir -p "$WORK/tree/$folder"
    done
    for header in foundation/base.h formats/codec.h formats/tests/codectesting.h common/filter.h cache/memcache.h \
        libs/wxkt/src/shell.h libs/wxfuncs/opencl.h privlibs/update/update.h libs/guicontrols/nav.h app/frame.h; do
        : >"$WORK/tree/$header"
    done
}

# source FILE INCLUDE...: a source file that includes each header.
source_file() {
    file=$1
    shift
    mkdir -p "$(dirname "$WORK/tree/$file")"
    : >"$WORK/tree/$file"
    for header in "$@"; do
        printf '#include "%s"\n' "$header" >>"$WORK/tree/$file"
    done
}

# expect NAME pass|fail [TEXT]: runs the check; a failure must name TEXT.
expect() {
    name=$1
    want=$2
    text=${3:-}
    if sh "$CHECK" "$WORK/tree" >"$WORK/out" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$want" ]; then
        echo "FAIL $name: expected $want, got $got"
        cat "$WORK/out"
        FAILED=1
    elif [ -n "$text" ] && ! grep -qF "$text" "$WORK/out"; then
        echo "FAIL $name: the message does not name: $text"
        cat "$WORK/out"
        FAILED=1
    else
        echo "ok   $name"
    fi
}

new_tree
source_file foundation/a.cpp foundation/base.h "base.h"
source_file formats/a.cpp foundation/base.h formats/codec.h
source_file common/a.cpp formats/codec.h cache/memcache.h
source_file cache/a.cpp common/filter.h
source_file libs/wxkt/src/a.cpp formats/codec.h libs/wxfuncs/opencl.h privlibs/update/update.h
source_file libs/guicontrols/a.cpp libs/wxkt/src/shell.h formats/codec.h
source_file app/a.cpp libs/guicontrols/nav.h common/filter.h libs/wxfuncs/opencl.h
source_file formats/tests/a_test.cpp formats/tests/codectesting.h foundation/base.h
source_file tools/imgconv/tests/b_test.cpp formats/tests/codectesting.h
expect "includes down the layers" pass

new_tree
source_file foundation/settings.cpp foundation/base.h libs/wxkt/src/shell.h
expect "foundation includes the framework" fail 'foundation/settings.cpp: includes "libs/wxkt/src/shell.h"'

new_tree
source_file formats/a.cpp common/filter.h
expect "formats includes the resize core" fail 'formats/a.cpp: includes "common/filter.h"'

new_tree
source_file common/a.cpp libs/wxkt/src/shell.h
expect "resize core includes the framework" fail 'common/a.cpp: includes "libs/wxkt/src/shell.h"'

new_tree
source_file libs/wxkt/src/a.cpp cache/memcache.h
expect "framework includes the resize core" fail 'libs/wxkt/src/a.cpp: includes "cache/memcache.h"'

new_tree
source_file libs/guicontrols/a.cpp libs/wxfuncs/opencl.h
expect "controls include the framework beyond libs/wxkt" fail 'libs/guicontrols/a.cpp: includes "libs/wxfuncs/opencl.h"'

new_tree
source_file libs/wxkt/src/a.cpp app/frame.h
expect "framework includes the application" fail 'libs/wxkt/src/a.cpp: includes "app/frame.h"'

new_tree
source_file formats/tests/a_test.cpp common/filter.h
expect "a test includes a layer above its own" fail 'formats/tests/a_test.cpp: includes "common/filter.h"'

new_tree
source_file formats/reader.cpp "tests/codectesting.h"
expect "production code includes test support" fail 'formats/reader.cpp: includes the test support "tests/codectesting.h"'

new_tree
source_file formats/sub/reader.h "../../common/filter.h"
expect "a relative include up the layers" fail 'formats/sub/reader.h: includes "../../common/filter.h"'

new_tree
cat >"$WORK/tree/foundation/CMakeLists.txt" <<'EOF'
add_library(foundation STATIC a.cpp)
# The framework is linked by the framework, not here: wxkt_base
target_link_libraries(foundation
  PUBLIC wx::base)
EOF
cat >"$WORK/tree/libs/wxkt/CMakeLists.txt" <<'EOF'
add_library(wxkt_base STATIC src/a.cpp)
target_link_libraries(wxkt_base PUBLIC foundation wx::base)
amp_add_tests(wxkt_tests SOURCES tests/a_test.cpp LIBS wxkt_base foundation_test_main)
EOF
expect "links down the layers" pass

cat >"$WORK/tree/foundation/CMakeLists.txt" <<'EOF'
add_library(foundation STATIC a.cpp)
target_link_libraries(foundation
  PUBLIC wx::base
  wxkt_base)
EOF
expect "foundation links the framework" fail 'foundation/CMakeLists.txt: target foundation links wxkt_base'

cat >"$WORK/tree/foundation/CMakeLists.txt" <<'EOF'
add_library(foundation STATIC a.cpp)
amp_add_tests(foundation_tests SOURCES tests/a_test.cpp LIBS foundation wxkt_base)
EOF
expect "foundation's tests link the framework" fail 'target foundation_tests links wxkt_base'

exit $FAILED
