#include "drivers/postgres/pg_connection_string.h"

#include <libpq-fe.h>

#include <memory>
#include <regex>
#include <vector>

namespace fesk::postgres {
namespace {

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

Options parse(const std::string& conninfo, std::string& mistake) {
  char* error = nullptr;
  Options options(PQconninfoParse(conninfo.c_str(), &error), &PQconninfoFree);
  if (!options) {
    mistake = error ? error : "libpq cannot read it";
    while (!mistake.empty() && mistake.back() == '\n') mistake.pop_back();
  }
  PQfreemem(error);
  return options;
}

// The passwords `conninfo` holds, found by their form alone: in a URI's user
// part ("postgresql://user:PASSWORD@host") or query ("?password=PASSWORD"),
// and as a keyword ("password=PASSWORD", "password = 'PASS WORD'").
std::vector<std::string> passwordsIn(const std::string& conninfo) {
  static const std::regex forms[] = {
      std::regex(R"(://[^@/:]*:([^@/]*)@)"),
      std::regex(R"([?&]password=([^&#]*))", std::regex::icase),
      std::regex(R"((?:^|\s)password\s*=\s*'((?:[^'\\]|\\.)*)')", std::regex::icase),
      std::regex(R"((?:^|\s)password\s*=\s*([^'\s]\S*))", std::regex::icase),
  };
  std::vector<std::string> passwords;
  for (const std::regex& form : forms) {
    for (std::sregex_iterator it(conninfo.begin(), conninfo.end(), form), end; it != end; ++it) {
      if ((*it)[1].length() > 0) passwords.push_back((*it)[1].str());
    }
  }
  return passwords;
}

}  // namespace

std::string withoutPasswords(std::string text, const std::string& conninfo) {
  for (const std::string& password : passwordsIn(conninfo)) {
    for (auto at = text.find(password); at != std::string::npos; at = text.find(password, at + 8)) {
      text.replace(at, password.size(), "********");
    }
  }
  return text;
}

std::string connectionStringMistake(const std::string& conninfo) {
  std::string mistake;
  parse(conninfo, mistake);
  return withoutPasswords(mistake, conninfo);
}

bool connectionStringSets(const std::string& conninfo, const std::string& keyword) {
  std::string mistake;
  const Options options = parse(conninfo, mistake);
  for (const PQconninfoOption* option = options.get(); option && option->keyword; ++option) {
    if (option->keyword == keyword && option->val && *option->val) return true;
  }
  return false;
}

bool connectionStringHasPassword(const std::string& conninfo) {
  return connectionStringSets(conninfo, "password");
}

bool namesServer(const std::string& text) {
  if (text.starts_with("postgresql://") || text.starts_with("postgres://")) return true;
  // A word "keyword=" opens a key=value pair; a path such as "/srv/a=b" holds none.
  static const std::regex keyValueWord(R"((^|\s)[A-Za-z_]+\s*=)");
  return std::regex_search(text, keyValueWord);
}

}  // namespace fesk::postgres
