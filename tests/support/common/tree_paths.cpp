/*
 * Returns each path from a macro defined for this object alone. The content and bin folders get
 * their trailing '/' by string-literal concatenation, and the screenshot copy is the build tree
 * plus "/ui_screen.png".
 */
#include "support/common/tree_paths.h"

const char* eqTreeSourceDir() { return EQ_TREE_SOURCE_DIR; }
const char* eqTreeBuildDir() { return EQ_TREE_BUILD_DIR; }
const char* eqTreeContentDir() { return EQ_TREE_CONTENT_DIR "/"; }
const char* eqTreeBinDir() { return EQ_TREE_BIN_DIR "/"; }
const char* eqTreeClientProgram() { return EQ_TREE_CLIENT_PROGRAM; }
const char* eqTreeNormalStartProgram() { return EQ_TREE_NORMAL_START_PROGRAM; }
const char* eqTreeRecordsGen() { return EQ_TREE_RECORDS_GEN; }
const char* eqTreePack5Gen() { return EQ_TREE_PACK5_GEN; }
const char* eqTreeUiScreenshotCopy() { return EQ_TREE_BUILD_DIR "/ui_screen.png"; }
