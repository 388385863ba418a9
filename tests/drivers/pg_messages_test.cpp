// What the server driver tells about a server and a connection string: never
// a password, and never a word cut in half to fit.
#include "drivers/postgres/pg_messages.h"

#include <gtest/gtest.h>

#include <cctype>

#include "drivers/postgres/pg_connection_string.h"
#include "drivers/postgres/pg_driver.h"
#include "file_test_support.h"

namespace filetest {
namespace {

using fesk::postgres::connectionStringMistake;

TEST(PgMessages, NoMistakeInAConnectionStringIsToldWithItsPassword) {
  for (const std::string conninfo :
       {"postgresql://fesk:Secret9@[::1", "postgresql://fesk:Secret9@host/db?x",
        "postgresql://fesk:Secret9@host/db?password=Secret8&bogus", "host=h password=Secret9 x",
        "host=h password='Sec ret9' dbname", "postgresql://h/db?password=Secret9&x=%zz"}) {
    const std::string mistake = connectionStringMistake(conninfo);
    EXPECT_FALSE(mistake.empty()) << conninfo;
    EXPECT_EQ(mistake.find("Secret"), std::string::npos) << mistake;
    EXPECT_EQ(mistake.find("ret9"), std::string::npos) << mistake;
  }
  // The driver is given one too (FESK_DATABASE is not checked before).
  fesk::postgres::PgDriver driver("postgresql://fesk:Secret9@[::1", "fesk");
  CODES.bindDriver(driver);
  CODES.open(apprt::kOpenSharedReadWrite);
  EXPECT_EQ(apprt::ERRCODE(), apprt::kDriverError);
  EXPECT_EQ(apprt::FILEERRORMSG().find("Secret9"), std::string::npos) << apprt::FILEERRORMSG();
}

TEST(PgMessages, ALongTextIsCutBetweenWordsToFitTheDescription) {
  const std::string text =
      "the database server in /tmp/fesk-pg-AbCdEf (port 5432), database postgres cannot be "
      "reached: server closed the connection unexpectedly; the transaction was rolled back";
  const std::string fitted = fesk::postgres::fittedToWords(text, fesk::postgres::kMessageLength);
  EXPECT_LE(fitted.size(), fesk::postgres::kMessageLength);
  ASSERT_TRUE(fitted.ends_with("...")) << fitted;
  const std::string kept = fitted.substr(0, fitted.size() - 3);
  EXPECT_TRUE(text.starts_with(kept)) << fitted;
  EXPECT_FALSE(std::isalnum(static_cast<unsigned char>(text[kept.size()])))
      << "cut after a whole word: " << fitted;
  EXPECT_EQ(fesk::postgres::fittedToWords("short words", 140), "short words");
  // One word longer than the room is cut, but not inside a character.
  const std::string letters(98, 'a');
  const std::string cut = fesk::postgres::fittedToWords(letters + "\xC3\xA9\xC3\xA9\xC3\xA9", 102);
  EXPECT_EQ(cut, letters + "...") << cut;
  EXPECT_EQ(fesk::postgres::libpqReason(
                "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file "
                "or directory\n\tIs the server running locally?\n"),
            "No such file or directory");
  EXPECT_EQ(fesk::postgres::libpqReason("server closed the connection unexpectedly\n\tThis "
                                        "probably means the server terminated abnormally.\n"),
            "server closed the connection unexpectedly");
}

}  // namespace
}  // namespace filetest
