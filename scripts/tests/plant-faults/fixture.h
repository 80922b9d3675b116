/*
 * Shares the fixture's four functions between their source and its test program.
 */
#pragma once

int Larger(int a, int b);
int Unchecked(int a);
int Labelled(int count, const char* label);
int CallsLabelled();
