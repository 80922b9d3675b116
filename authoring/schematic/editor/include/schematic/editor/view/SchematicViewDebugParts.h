// The makers of the schematic view's filter box and debugging tools. The
// program links this folder whole, so they are registered at its start; a
// program that links the folder's library as an archive calls this (once is
// enough) before it makes a view.
#pragma once

void InstallSchematicViewParts();
