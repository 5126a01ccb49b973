#pragma once
// Where the files of this build tree are: the checkout, the generated
// content, the programs that tests start. The values live in one object of
// each tree (tree_paths.cpp, compiled with them) rather than on every
// compiler command line, so that every other object is the same in any
// checkout of a commit and a compiler cache filled from one checkout serves
// another. Test, benchmark and demo targets get this header included first
// (eq_tree_paths in the top CMakeLists.txt), so the names below read as text
// constants in their sources.

// Absolute paths. The checkout and the build tree have no trailing '/'; the
// content and program folders end in '/'.
const char* eqTreeSourceDir();
const char* eqTreeBuildDir();
const char* eqTreeContentDir();
// bin/ of the checkout, or a sanitizer or fuzz tree's own bin/.
const char* eqTreeBinDir();
const char* eqTreeClientProgram();
const char* eqTreeNormalStartProgram();
const char* eqTreeRecordsGen();
const char* eqTreePack5Gen();
const char* eqTreeUiScreenshotCopy();

#ifndef EQ_SOURCE_DIR
#define EQ_SOURCE_DIR (eqTreeSourceDir())
#endif
#ifndef EQ_CONTENT_DIR
#define EQ_CONTENT_DIR (eqTreeContentDir())
#endif
#ifndef EQ_BIN_DIR
#define EQ_BIN_DIR (eqTreeBinDir())
#endif
#ifndef EQ_GL_TEST_CONTENT_DIR
#define EQ_GL_TEST_CONTENT_DIR (eqTreeContentDir())
#endif
#ifndef EQ_WORLD_CONTENT_DIR
#define EQ_WORLD_CONTENT_DIR (eqTreeContentDir())
#endif
#ifndef EQ_BENCH_CONTENT_DIR
#define EQ_BENCH_CONTENT_DIR (eqTreeContentDir())
#endif
#ifndef EQ_DEMO_CONTENT_DIR
#define EQ_DEMO_CONTENT_DIR (eqTreeContentDir())
#endif
#ifndef EQ_CLIENT_PROGRAM
#define EQ_CLIENT_PROGRAM (eqTreeClientProgram())
#endif
#ifndef EQ_NORMAL_START_PROGRAM
#define EQ_NORMAL_START_PROGRAM (eqTreeNormalStartProgram())
#endif
#ifndef EQ_RECORDS_GEN
#define EQ_RECORDS_GEN (eqTreeRecordsGen())
#endif
#ifndef EQ_PACK5_GEN
#define EQ_PACK5_GEN (eqTreePack5Gen())
#endif
#ifndef EQ_UI_SCREENSHOT_COPY
#define EQ_UI_SCREENSHOT_COPY (eqTreeUiScreenshotCopy())
#endif
