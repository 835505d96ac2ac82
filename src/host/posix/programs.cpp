#include "host/programs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/host.hpp"

namespace zorv::host {

std::optional<std::string> findprogram(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    const auto path = environment("PATH");
    if (!path) return std::nullopt;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = path->find(':', from);
        const std::string entry = path->substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        if (!entry.empty() && entry[0] == '/') {
            const std::string full = entry + (entry.back() == '/' ? "" : "/") + std::string(name);
            struct stat st {};
            if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return full;
        }
        if (colon == std::string::npos) return std::nullopt;
        from = colon + 1;
    }
}

std::optional<int> runprogram(const std::string& program, const std::vector<std::string>& args,
                              const std::string& dir) {
    // Everything the child needs is made before the fork: between fork and
    // exec only calls that are safe there.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

std::optional<std::string> makescratch() {
    std::string base = environment("TMPDIR").value_or("/tmp");
    if (base.empty() || base[0] != '/') base = "/tmp";
    std::string tmpl = base + "/zorv-par2.XXXXXX";
    if (!::mkdtemp(tmpl.data())) return std::nullopt;
    return tmpl;
}

void removescratch(const std::string& path) {
    if (DIR* d = ::opendir(path.c_str())) {
        std::vector<std::string> names;
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
        for (const std::string& n : names) ::unlink((path + "/" + n).c_str());
    }
    ::rmdir(path.c_str());
}

}  // namespace zorv::host
