// The folder of the running executable, with a trailing "/": where the
// program keeps its data files. Throws std::system_error when it cannot tell.
#pragma once

#include <string>

std::string ExecutableDir();
