"""The generated sites served by Debian's nginx from the generated configuration, as an
unprivileged user with every file of the server in a folder of the test's: each page kind
answers with its content (the prompt's ?_id= query accepted), the language follows
Accept-Language, an unknown extension gets the friendly page, and headless Chromium
shows the pages (screenshots in the build's test-artifacts/ folder).

Needs the native build's orvanel-site and the packages nginx, chromium, shared-mime-info
and media-types; a missing one fails the test."""
import os
import pwd
import shutil
import socket
import subprocess
import time
import unittest
import urllib.error
import urllib.request

from test_site_build import BUILD_DIR, catalogue_lines, generate, read, require, work_folder

NGINX = "/usr/sbin/nginx"
CHROMIUM = "/usr/bin/chromium"
ARTIFACTS = os.path.join(BUILD_DIR, "test-artifacts")
MACHINE_ID = "?_id=0123456789abcdef0123456789abcdef"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def as_user(user):
    """A preexec step that drops root for the user, as the demo does for the one who ran it."""
    def drop():
        os.setgroups([])
        os.setgid(user.pw_gid)
        os.setuid(user.pw_uid)
    return drop


def fetch(url, language=None):
    request = urllib.request.Request(url)
    if language:
        request.add_header("Accept-Language", language)
    try:
        with urllib.request.urlopen(request, timeout=10) as reply:
            return reply.status, reply.read().decode("utf-8"), reply.headers
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode("utf-8"), error.headers


class ServedSitesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        require(NGINX, "Debian's nginx (package nginx, scripts/install-deps.sh)")
        require(CHROMIUM, "headless Chromium (package chromium, scripts/install-deps.sh)")
        cls.work = work_folder("orvanel-site-served-")
        cls.addClassCleanup(shutil.rmtree, cls.work, True)
        os.chmod(cls.work, 0o755)
        cls.sites = os.path.join(cls.work, "sites")
        generate(cls.sites)
        cls.extensions = catalogue_lines(cls.sites)
        server = os.path.join(cls.work, "server")
        cls.info_port, cls.download_port = free_port(), free_port()
        subprocess.run([os.path.join(BUILD_DIR, "orvanel-site"), "nginx", "--sites", cls.sites,
                        "--server-folder", server, "--info-port", str(cls.info_port),
                        "--download-port", str(cls.download_port)],
                       check=True, capture_output=True, timeout=60)
        # Never as root: a root test runs the server as nobody, who owns its folder.
        preexec = None
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            for root, folders, files in os.walk(server):
                for name in [root] + [os.path.join(root, f) for f in folders + files]:
                    os.chown(name, nobody.pw_uid, nobody.pw_gid)
            preexec = as_user(nobody)
        cls.nginx = subprocess.Popen(
            [NGINX, "-p", server, "-c", os.path.join(server, "nginx.conf"),
             "-e", os.path.join(server, "logs", "error.log")],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, preexec_fn=preexec)
        cls.addClassCleanup(cls.stop_nginx)
        cls.info = f"http://127.0.0.1:{cls.info_port}"
        cls.download = f"http://127.0.0.1:{cls.download_port}"
        for _ in range(200):
            if cls.nginx.poll() is not None:
                raise AssertionError("nginx did not start: " + cls.nginx.stdout.read().decode())
            try:
                socket.create_connection(("127.0.0.1", cls.info_port), timeout=1).close()
                socket.create_connection(("127.0.0.1", cls.download_port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.05)
        else:
            raise AssertionError("nginx does not answer on its ports")
        cls.server = server

    @classmethod
    def stop_nginx(cls):
        cls.nginx.terminate()
        cls.nginx.wait(timeout=20)

    def test_every_page_kind_answers_with_its_content(self):
        cases = [  # path, Accept-Language, expected status, texts on the page
            ("/extension/pdf/tovix" + MACHINE_ID, None, 200,
             ["PDF document", "<code>application/pdf</code>", "Portable Document Format"]),
            ("/extension/pdf/tovix" + MACHINE_ID, "de-DE,de;q=0.9,en;q=0.8", 200,
             ['lang="de"', "PDF-Dokument"]),
            ("/extension/odt/tovix", "pt-BR", 200, ['lang="pt-BR"']),
            ("/extension/pdf/tovix", "xx-YY", 200, ['lang="en"', "PDF document"]),
            ("/extension/c%2B%2B/tovix" + MACHINE_ID, None, 200, ["<code>text/x-c++src</code>"]),
            ("/type/pdf/tovix" + MACHINE_ID, None, 200,
             ["Software that opens <code>.pdf</code> files", "duckduckgo.com"]),
            ("/type/c%2B%2B/tovix", None, 200, ["<code>.c++</code>"]),
            ("/privacy", None, 200, ["What Orvanel sends", "machine identifier"]),
            ("/extension/orvnothing/tovix" + MACHINE_ID, None, 404,
             ["We know nothing about this file type yet"]),
            ("/type/orvnothing/tovix" + MACHINE_ID, None, 404,
             ["We know nothing about this file type yet"]),
            ("/extension/exe/tovix", None, 404, ["We know nothing about this file type yet"]),
        ]
        for path, language, status, texts in cases:
            with self.subTest(path=path, language=language):
                code, body, headers = fetch(self.info + path, language)
                self.assertEqual(code, status)
                self.assertEqual(headers.get_content_type(), "text/html")
                for text in texts:
                    self.assertIn(text, body)
        # The language pages are not reachable as themselves.
        self.assertEqual(fetch(self.info + "/i18n/de/extension/pdf/tovix")[0], 404)
        code, body, headers = fetch(self.download + "/extensions.txt")
        self.assertEqual((code, headers.get_content_type()), (200, "text/plain"))
        self.assertEqual(body.split("\r\n")[1:-1], self.extensions)
        self.assertEqual(fetch(self.download + "/data_version.txt")[1], "1")
        self.assertEqual(fetch(self.download + "/nothing.txt")[0], 404)

    def test_the_server_runs_unprivileged_with_its_files_in_its_folder(self):
        status = subprocess.run(["ps", "-o", "user=", "--ppid", str(self.nginx.pid),
                                 "-p", str(self.nginx.pid)], capture_output=True, text=True)
        users = set(status.stdout.split())
        self.assertTrue(users)
        self.assertNotIn("root", users)
        for name in ("nginx.pid", "logs/access.log", "logs/error.log"):
            self.assertTrue(os.path.exists(os.path.join(self.server, name)), name)
        with open(os.path.join(self.server, "logs", "error.log")) as log:
            self.assertNotIn("[emerg]", log.read())

    def test_chromium_shows_the_pages(self):
        os.makedirs(ARTIFACTS, exist_ok=True)
        shots = [("site-extension-en.png", "/extension/pdf/tovix", "en-US"),
                 ("site-extension-de.png", "/extension/pdf/tovix", "de"),
                 ("site-type.png", "/type/pdf/tovix", "en-US"),
                 ("site-unknown.png", "/extension/orvnothing/tovix", "en-US")]
        for name, path, language in shots:
            with self.subTest(name):
                png = os.path.join(ARTIFACTS, name)
                if os.path.exists(png):
                    os.remove(png)
                # A profile of its own each: no page or language kept from the one before.
                profile = os.path.join(self.work, "chromium-" + name)
                subprocess.run([CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu",
                                "--no-first-run", f"--user-data-dir={profile}",
                                f"--accept-lang={language}", f"--lang={language}",
                                "--hide-scrollbars", f"--screenshot={png}",
                                "--window-size=1000,900", self.info + path + MACHINE_ID],
                               capture_output=True, timeout=120)
                with open(png, "rb") as file:
                    self.assertEqual(file.read(8), b"\x89PNG\r\n\x1a\n")
                self.assertGreater(os.path.getsize(png), 10000)
        # The German page shows another name than the English one.
        self.assertNotEqual(*(read(os.path.join(ARTIFACTS, f"site-extension-{language}.png"))
                              for language in ("en", "de")))

    def test_an_upper_case_extension_reaches_its_page_in_a_browser(self):
        # The prompt sends the extension as the file has it (REPORT.PDF).
        profile = os.path.join(self.work, "chromium-upper-case")
        dom = subprocess.run([CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu",
                              "--no-first-run", f"--user-data-dir={profile}",
                              "--virtual-time-budget=5000", "--dump-dom",
                              self.info + "/extension/PDF/tovix" + MACHINE_ID],
                             capture_output=True, text=True, timeout=120).stdout
        self.assertIn("application/pdf", dom)
        self.assertNotIn("We know nothing about this file type", dom)


if __name__ == "__main__":
    unittest.main(verbosity=2)
