// The makers of the view's filter box and debugging tools window and the
// runner of the link delay options, registered by the parts that hold them
// (SchematicViewParts.h).
#include "schematic/editor/parts/SchematicViewParts.h"

namespace {
SchematicFilterBoxMaker theFilterBoxMaker = nullptr;
DebuggingToolsWindowMaker theDebuggingToolsMaker = nullptr;
SchematicLinkDelayOptionsRunner theLinkDelayOptionsRunner = nullptr;
}  // namespace

SchematicFilterBoxMaker SetSchematicFilterBoxMaker(SchematicFilterBoxMaker maker) {
    SchematicFilterBoxMaker previous = theFilterBoxMaker;
    theFilterBoxMaker = maker;
    return previous;
}

DebuggingToolsWindowMaker SetDebuggingToolsWindowMaker(DebuggingToolsWindowMaker maker) {
    DebuggingToolsWindowMaker previous = theDebuggingToolsMaker;
    theDebuggingToolsMaker = maker;
    return previous;
}

SchematicFilterBoxMaker GetSchematicFilterBoxMaker() { return theFilterBoxMaker; }
DebuggingToolsWindowMaker GetDebuggingToolsWindowMaker() { return theDebuggingToolsMaker; }

SchematicLinkDelayOptionsRunner SetSchematicLinkDelayOptionsRunner(SchematicLinkDelayOptionsRunner runner) {
    SchematicLinkDelayOptionsRunner previous = theLinkDelayOptionsRunner;
    theLinkDelayOptionsRunner = runner;
    return previous;
}

SchematicLinkDelayOptionsRunner GetSchematicLinkDelayOptionsRunner() { return theLinkDelayOptionsRunner; }
