/*
 * One shared instance, built on the first call.
 */
#include "data/TclassAllClass.h"

TclassAllClass& AllClasses() {
    static TclassAllClass all;
    return all;
}
