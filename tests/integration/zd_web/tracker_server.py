#!/usr/bin/env python3
"""Mock bug tracker: serves the Mantis, Bugzilla or FogBugz pages the senders drive.

usage: tracker_server.py KIND SCENARIO LOG
SCENARIO: new (no earlier report), update (an open report titled with counter 4), closed,
limit (counter at 9999), or the step that fails: login, project, search, insert, modify.
Pages past the login need the session cookie it sets. Every request is appended to LOG as
a JSON line: method, page, query and form fields, files (name -> [file name, size])."""
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl

KIND, SCENARIO, LOG = sys.argv[1:4]
TITLE = "[v1.0 - %d]: EAccessViolation (1A2B)" % (9999 if SCENARIO == "limit" else 4)
CELL = '<td style="white-space: nowrap">'


def parse_multipart(body, content_type):
    boundary = content_type.split("boundary=", 1)[1].encode()
    fields, files = {}, {}
    for part in body.split(b"--" + boundary)[1:]:
        if part.startswith(b"--"):
            break
        head, _, data = part[2:].partition(b"\r\n\r\n")
        data = data[:-2]
        head = head.decode("latin-1")
        name = head.split('name="', 1)[1].split('"', 1)[0]
        if 'filename="' in head:
            files[name] = [head.split('filename="', 1)[1].split('"', 1)[0], len(data)]
        else:
            fields[name] = data.decode("latin-1")
    return fields, files


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def page(self, html, status=200, headers=()):
        body = ("<html><body>" + html + "</body></html>").encode("latin-1")
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, target, headers=()):
        self.page("moved", 302, [("Location", target)] + list(headers))

    def handle_any(self):
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length) if length else b""
        path, _, query = self.path.partition("?")
        page = path.rsplit("/", 1)[-1]
        fields, files = dict(parse_qsl(query, keep_blank_values=True)), {}
        content_type = self.headers.get("Content-Type", "")
        if content_type.startswith("multipart/"):
            more, files = parse_multipart(body, content_type)
            fields.update(more)
        elif body:
            fields.update(parse_qsl(body.decode("latin-1"), keep_blank_values=True))
        with open(LOG, "a") as log:
            log.write(json.dumps({"method": self.command, "page": page, "fields": fields,
                                  "files": files}) + "\n")
        logged_in = "session=ok" in self.headers.get("Cookie", "")
        getattr(self, KIND)(page, fields, logged_in)

    do_GET = handle_any
    do_POST = handle_any

    def mantis(self, page, f, logged_in):
        s = SCENARIO
        if page == "login.php":
            if s == "login" or f.get("password") != "pw":
                return self.redirect("login_page.php?error=1")
            return self.redirect(f["return"], [("Set-Cookie", "session=ok; Path=/")])
        if not logged_in:
            return self.page("please log in")
        if page == "login_page.php":
            return self.page("login failed")
        if page == "login_select_proj_page.php":
            return self.page('<select name="project_id"><option value="1">Other</option>'
                             '<option value="7">Pharmacy</option></select>')
        if page == "set_project.php":
            return self.redirect("my_view_page.php?project=" + f.get("project_id", ""))
        if page == "my_view_page.php":
            name = "Pharmacy" if f.get("project") == "7" and s != "project" else "Other"
            return self.page('<option value="x" selected>%s</option>' % name)
        if page == "view_all_set.php":
            return self.redirect("view_all_bug_page.php")
        if page == "view_all_bug_page.php":
            if s == "search":
                return self.page("no filter here")
            found = ('<td class="center"><u><a title="open"></a></u></td>'
                     '<a href="bug_update_page.php?bug_id=42">42</a>')
            return self.page('<input type="submit" name="reset_query_button" value="Reset">' +
                             ("" if s in ("new", "insert") else found))
        if page == "bug_report_advanced_page.php":
            return self.page(
                '<form><input type="hidden" name="m_id" value="0">'
                '<input type="hidden" name="project_id" value="7">'
                '<select name="handler_id"><option value="0">none</option>'
                '<option value="12">developer</option></select>'
                '<select name="category"><option>General</option><option>Crash</option></select>'
                '<select name="severity"><option value="10">feature</option>'
                '<option value="60" selected>crash</option></select>'
                '<select name="priority"><option value="30">normal</option></select>'
                '<input name="platform" value="PC"><input name="os" value="Linux">'
                '<input name="os_build" value=""><input name="build" value="">'
                '<input type="checkbox" name="report_stay" value="1">'
                '<input name="file" type="file"></form>')
        if page == "bug_report.php":
            return self.page("failed" if s == "insert" else 'done <a href="view.php?id=43">')
        if page == "bug_update_page.php":
            status = "80" if s == "closed" else "50"
            return self.page(
                '<input name="summary" value="%s"><input type="hidden" name="update_mode" '
                'value="1"><select name="severity"><option value="60" selected>crash</option>'
                '</select><select name="status"><option value="50">assigned</option>'
                '<option value="%s" selected>x</option></select>'
                '<textarea name="description">old &amp;lt; text</textarea>' % (TITLE, status))
        if page == "bug_update.php":
            return self.page("failed" if s == "modify" else '<a href="view.php?id=42">')
        self.page("unknown", 404)

    def bugzilla(self, page, f, logged_in):
        s = SCENARIO
        if page == "enter_bug.cgi" and self.command == "POST":
            if s == "login" or f.get("Bugzilla_password") != "pw":
                return self.page('<a href="relogin.cgi">log in again</a>')
            return self.page("pick a product", 200, [("Set-Cookie", "session=ok; Path=/")])
        if not logged_in:
            return self.page("please log in")
        if page == "buglist.cgi":
            if s == "search":
                return self.page("zarro boogs")
            found = CELL * 5 + '<a href="show_bug.cgi?id=77">77</a>'
            return self.page('<a href="query.cgi?format=advanced">edit</a>' +
                             ("" if s in ("new", "insert", "project") else found))
        if page == "enter_bug.cgi":
            if s == "project":
                return self.page("no such product")
            return self.page(
                '<form action="post_bug.cgi"><input type="hidden" name="product" value="%s">'
                '<select name="version"><option selected>1.0</option></select>'
                '<select name="component"><option>Core</option></select>'
                '<input name="bug_status" value="NEW"><input name="cc" value="">'
                '</form>' % f.get("product", ""))
        if page == "post_bug.cgi":
            if s == "insert":
                return self.page("error")
            return self.page('<a href="show_bug.cgi?id=78">78</a><input name="id" value="78">')
        if page == "attachment.cgi":
            return self.page('<a href="attachment.cgi?id=5">attachment</a>')
        if page == "show_bug.cgi":
            reopen = '<input type="radio" name="knob" value="reopen">' if s == "closed" else ""
            return self.page(
                '<form><input type="hidden" name="form_name" value="process_bug">'
                '<input name="short_desc" value="%s"><input name="id" value="77">%s'
                '<textarea name="comment"></textarea></form>' % (TITLE, reopen))
        if page == "process_bug.cgi":
            return self.page("error" if s == "modify" else '<a href="show_bug.cgi?id=77">')
        self.page("unknown", 404)

    def fogbugz(self, page, f, logged_in):
        s = SCENARIO
        pre = f.get("pre", "")
        if pre == "preLogon":
            if s == "login" or f.get("sPassword") != "pw":
                return self.page("bad login")
            return self.page('<a href="default.asp?pre=preLogOff">log off</a>', 200,
                             [("Set-Cookie", "session=ok; Path=/")])
        if not logged_in:
            return self.page("please log in")
        if pre == "preSearch":
            if s == "search":
                return self.page("nothing")
            found = CELL * 5 + '<a href="default.asp?pg=pgEditBug&amp;ixBug=55">55</a>'
            return self.page('<a href="default.asp?searchFor=x">again</a>' +
                             ("" if s in ("new", "insert") else found))
        if pre == "preSubmitBug":
            failed = s == "insert" if f.get("command") == "new" else s == "modify"
            return self.page("error" if failed else '<a href="default.asp?command=resolve">')
        if f.get("command") == "new":
            return self.page(
                '<input type="hidden" name="command" value="new">'
                '<input type="hidden" name="ixBug" value="0">'
                '<select name="ixProject"><option value="1">Other</option>'
                '<option value="3">Pharmacy</option></select>'
                '<select name="ixArea"><option value="9">Pharmacy: Crash</option></select>'
                '<select name="ixPersonAssignedTo"><option value="2" selected>Up</option>'
                '</select>')
        if f.get("command") == "edit":
            notes = '<a href="default.asp?pg=pgEditReleaseNotes">' if s == "closed" else ""
            return self.page('<input type="submit" name="OK" value="OK">'
                             '<input name="sTitle" value="%s">'
                             '<input type="hidden" name="ixBug" value="55">%s' % (TITLE, notes))
        self.page("unknown", 404)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
