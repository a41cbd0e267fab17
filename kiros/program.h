// The `kiros` command: starts sessions, runs programs in them, shows and ends them.
#pragma once

namespace kiros {

int kiros_main(int argc, char** argv);

} // namespace kiros
