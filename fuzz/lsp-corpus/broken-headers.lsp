Content-Type: x

Content-Length: 133

{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"capabilities":{},"initializationOptions":{"debounceMs":0}}}Content-Length: x

{}Content-Length: 47

{"jsonrpc":"2.0","id":2,"method":"initialized"}Content-Length: 99999999999999999999

Content-Length: 47

{"jsonrpc":"2.0","id":3,"method":"initialized"}Content-Type: text/json; charset=latin1
Content-Length: 2

{}Content-Length: -1

Content-Length: 44

{"jsonrpc":"2.0","id":4,"method":"shutdown"}Content-Length: 33

{"jsonrpc":"2.0","method":"exit"}