// Compiles a source text in this process, as the compiler's driver does, and reads back
// the file it wrote.
#include "rebuild.h"

#include "load_image.h"
#include "order.h"
#include "reader.h"
#include "state.h"
#include "writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace lexdump {

namespace {

using lex::G;

// A new empty file of our own in the temporary folder; its name, or "" when none can be made.
std::string make_temp_file() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        dir = "/tmp";
    std::string name = (dir / "lexdump-XXXXXX").string();
    int fd = mkstemp(name.data());
    if (fd < 0)
        return {};
    close(fd);
    return name;
}

std::vector<std::uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The driver's steps after its allocations: read the source, then sort, fill the
// headers and write. The report is left out: it only prints.
void run_compiler(std::FILE* source, const std::string& out_name) {
    G.fp = source;
    G.infilename = "(lexdump source)";
    G.outfilename = out_name.c_str();
    if (lex::action_loop() != lex::kCompile)
        return;
    lex::sort_entries();
    lex::fill_headers();
    lex::output_binary();
}

} // namespace

Compiled compile_source(std::string_view source) {
    Compiled c;
    std::FILE* in = std::tmpfile();
    std::string out_name = make_temp_file();
    char* text = nullptr;
    std::size_t text_size = 0;
    std::FILE* messages = open_memstream(&text, &text_size);
    if (in == nullptr || out_name.empty() || messages == nullptr) {
        c.trouble = "no temporary file for the compiler's input and output";
    } else if (std::fwrite(source.data(), 1, source.size(), in) != source.size()) {
        c.trouble = "the source could not be written to a temporary file";
    } else {
        std::rewind(in);
        std::FILE* out = G.out;
        std::FILE* err = G.err;
        reset_state();
        G.out = messages;
        G.err = messages;
        run_compiler(in, out_name);
        G.out = out;
        G.err = err;
        reset_state();
        c.bytes = read_all(out_name);
        c.ok = !c.bytes.empty();
    }
    if (in != nullptr)
        std::fclose(in);
    if (!out_name.empty())
        std::remove(out_name.c_str());
    if (messages != nullptr) {
        std::fclose(messages);
        c.messages.assign(text, text_size);
        std::free(text);
    }
    return c;
}

std::string check_round_trip(std::string_view source, std::span<const std::uint8_t> file) {
    Compiled c = compile_source(source);
    if (!c.trouble.empty())
        return "cannot check the source: " + c.trouble;
    if (!c.ok) {
        std::string first = c.messages.substr(0, c.messages.find('\n'));
        std::size_t error = c.messages.find("ERROR: ");
        if (error != std::string::npos)
            first = c.messages.substr(error, c.messages.find('\n', error) - error);
        return "the compiler writes no file from the source: " + first;
    }
    std::size_t n = std::min(c.bytes.size(), file.size());
    for (std::size_t i = 0; i < n; i++)
        if (c.bytes[i] != file[i])
            return "the compiler would write a different file from the source (first at byte " +
                   std::to_string(i) + ")";
    if (c.bytes.size() != file.size())
        return "the compiler would write " + std::to_string(c.bytes.size()) +
               " bytes from the source, not " + std::to_string(file.size());
    return {};
}

} // namespace lexdump
