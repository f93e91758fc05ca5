#pragma once
// What goes wrong reading an installation's own descriptions: the mod
// definition (mod.ini), the community client's catalogs and the names and
// paths written in them. The kind tells a caller what failed; the display text
// says it for the user, naming the file, section or value.

#include <string>
#include <string_view>
#include <utility>

namespace zarnik::assets::install {

class InstallError {
public:
    enum class Kind {
        Io,             // a file could not be read or a path resolved
        Limit,          // a file, line or list past its allowed size
        Syntax,         // text that is not of its file's form
        InvalidValue,   // a value that is not allowed where it stands
        OutsideFolder,  // a path that leaves the folder it must stay in
        Missing,        // a file that a catalog or setting names is not there
    };

    static InstallError io(std::string text) { return {Kind::Io, std::move(text)}; }
    static InstallError limit(std::string text) { return {Kind::Limit, std::move(text)}; }
    static InstallError syntax(std::string text) { return {Kind::Syntax, std::move(text)}; }
    static InstallError invalid_value(std::string text) { return {Kind::InvalidValue, std::move(text)}; }
    static InstallError outside_folder(std::string text) { return {Kind::OutsideFolder, std::move(text)}; }
    static InstallError missing(std::string text) { return {Kind::Missing, std::move(text)}; }

    Kind kind() const { return kind_; }
    const std::string& display() const { return text_; }
    // The same kind with a prefix before the text ("mod.ini: ...").
    InstallError prefixed(std::string_view prefix) const {
        return {kind_, std::string(prefix) + text_};
    }
    bool operator==(const InstallError&) const = default;

private:
    InstallError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
};

}  // namespace zarnik::assets::install
