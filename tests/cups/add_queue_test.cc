// The sandbox's queue is made by orlixpde-add-queue as an administrator would
// make one: what CUPS then holds for it.
#include <cups/cups.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "cups_sandbox_env.h"

namespace orlix::cups_test {
namespace {

std::string PrinterAttribute(const char* name) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", kQueue);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name);
  std::unique_ptr<ipp_t, decltype(&ippDelete)> response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), ippDelete);
  ipp_attribute_t* attr = response ? ippFindAttribute(response.get(), name, IPP_TAG_ZERO) : nullptr;
  const char* value = attr ? ippGetString(attr, 0, nullptr) : nullptr;
  return value ? value : "";
}

TEST(AddQueue, TheQueueIsWhatAnAdministratorGets) {
  if (!SandboxRunning()) GTEST_SKIP() << "the CUPS sandbox does not run here";
  // Described by the PPD's NickName; a job whose ticket fails is aborted,
  // the queue goes on.
  EXPECT_EQ(PrinterAttribute("printer-info"), "Orlix X7500 PS v1.5");
  EXPECT_EQ(PrinterAttribute("printer-error-policy"), "abort-job");
  // lpadmin installed the PPD for the print system only.
  struct stat st {};
  const std::string ppd = std::string(std::getenv("CUPS_SERVERROOT")) + "/ppd/" + kQueue + ".ppd";
  ASSERT_EQ(stat(ppd.c_str(), &st), 0) << ppd;
  const group* lp = getgrnam("lp");
  ASSERT_NE(lp, nullptr);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, lp->gr_gid);
  // 0640 as lpadmin leaves it; once a command job's "PPD:" lines made cupsd
  // rewrite the file it follows cupsd's umask (0644): never writable by others.
  EXPECT_TRUE((st.st_mode & 07777) == 0640u || (st.st_mode & 07777) == 0644u) << std::oct << st.st_mode;
}

}  // namespace
}  // namespace orlix::cups_test
