#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The configuration the transport reads lives in the application-data folder:
// every net test process gets a private one, made before any test runs and
// removed at exit, so no test touches the user's real folder.
class PrivateDataHome {
public:
    PrivateDataHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "eq-net-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            setenv("XDG_DATA_HOME", path_.c_str(), 1);
            setenv("HOME", path_.c_str(), 1);
        }
    }
    ~PrivateDataHome() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    PrivateDataHome(const PrivateDataHome&) = delete;
    PrivateDataHome& operator=(const PrivateDataHome&) = delete;

private:
    std::string path_;
};

const PrivateDataHome privateDataHome;

}  // namespace
