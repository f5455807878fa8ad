// Raises the soft limit of open file descriptors to the hard limit, so that a
// busy server runs out of descriptors as late as the system allows.
#pragma once

void RaiseFileDescriptorLimit();
